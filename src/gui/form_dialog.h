#pragma once

#include <QDialog>
#include <functional>

#include "platform/ui/form.h"

namespace incorpora::gui {

// The window of a form shown modally: widgets write their values into the form before a
// handler runs and show the form's state after it; the window closes once the form has a
// modal result. The form's FormShow runs when the window first appears.
class FormDialog : public QDialog {
  Q_OBJECT

 public:
  FormDialog(ui::Form& form, QWidget* parent);

  // toForm, the handler, fromForm; closes the window when the handler set a modal result.
  void run(const std::function<void()>& handler);
  // A handler of this window is running: what the window does to its own widgets meanwhile
  // (pages switched, focus moved, other windows shown) is no act of the person's.
  bool running() const { return running_; }

 protected:
  virtual void toForm() {}
  virtual void fromForm() {}
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  ui::Form& form_;
  bool shown_ = false;
  bool running_ = false;
};

}  // namespace incorpora::gui
