/*
 * Base for modal form windows. run wraps each handler between toForm and fromForm, with running_
 * set while it runs, and closes the dialog once the form has a modal result. FormShow runs once,
 * through run, after the first show.
 */
#include "gui/form_dialog.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace incorpora::gui {

FormDialog::FormDialog(ui::Form& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(form.formName());
}

void FormDialog::run(const std::function<void()>& handler) {
  QScopedValueRollback<bool> busy(running_, true);
  toForm();
  handler();
  fromForm();
  if (form_.ModalResult != ui::Answer::None) done(QDialog::Accepted);
}

void FormDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  fromForm();
  // After the window is on screen, so that boxes FormShow shows sit over it.
  QTimer::singleShot(0, this, [this] { run([this] { form_.FormShow(); }); });
}

void FormDialog::reject() {
  // Closing with Escape or the title bar counts as Cancel, unless a handler has already set a
  // result.
  if (form_.ModalResult == ui::Answer::None) form_.ModalResult = ui::Answer::Cancel;
  QDialog::reject();
}

}  // namespace incorpora::gui
