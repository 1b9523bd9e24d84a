#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "platform/ui/port.h"

namespace incorpora::gui {

class WaitWindow;
class FormDialog;

// Makes the window of a form shown modally, over a parent window.
using FormViewFactory = std::function<std::unique_ptr<FormDialog>(ui::Form&, QWidget* parent)>;

// The ui port over Qt widgets: modal boxes, input boxes, the wait panel, choosers and the
// report preview.
class QtUi : public ui::Port {
 public:
  QtUi();
  ~QtUi() override;

  // The window boxes "over the application" belong to, and the windows of forms by name.
  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  void registerForm(const std::string& name, QWidget* window) { forms_[name] = window; }
  // The window that shows forms of that name modally.
  void registerFormView(const std::string& name, FormViewFactory factory) {
    formViews_[name] = std::move(factory);
  }

  ui::Answer showMessage(const ui::Message& message) override;
  std::optional<std::string> inputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultValue) override;
  void showWait(const ui::WaitState& state) override;
  void hideWait() override;
  void setWaitCursor(bool on) override;
  void processEvents() override;
  std::optional<std::string> chooseFolder(const std::string& startFolder) override;
  std::optional<std::string> chooseFile(const ui::FileRequest& request) override;
  void previewReport(const report::Document& document) override;
  void beep() override;
  void requestTerminate() override;
  ui::Answer showModal(ui::Form& form) override;

  QWidget* ownerWindow(const ui::Owner& owner) const;

 private:
  QPointer<QWidget> mainWindow_;
  std::map<std::string, QPointer<QWidget>> forms_;
  std::map<std::string, FormViewFactory> formViews_;
  std::unique_ptr<WaitWindow> wait_;
  bool waitCursor_ = false;
};

// The system's texts break lines with "\r"; Qt with "\n".
QString displayText(const std::string& text);

// A message box set up as the message asks (not yet shown).
std::unique_ptr<QMessageBox> makeMessageBox(const ui::Message& message, QWidget* owner);

}  // namespace incorpora::gui
