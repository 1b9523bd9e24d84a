/*
 * Implements the ui port with Qt widgets: message and input boxes, a wait window, folder and file
 * choosers and a print preview. Boxes and choosers run modally over a window picked by ownerWindow
 * or over the main window. Windows are looked up by form name in forms_. showModal builds a form's
 * dialog from the factory registered for its name and registers that dialog under the name while
 * it is open, so messages owned by the form appear over it.
 */
#include "gui/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrinter>
#include <QScreen>
#include <stdexcept>

#include "common/frm_open_diretorio.h"
#include "gui/directory_chooser_dialog.h"
#include "gui/form_dialog.h"
#include "gui/report_preview.h"
#include "gui/report_renderer.h"
#include "gui/wait_window.h"

namespace incorpora::gui {

namespace {

QMessageBox::Icon qtIcon(ui::Icon icon) {
  switch (icon) {
    case ui::Icon::None:
      return QMessageBox::NoIcon;
    case ui::Icon::Information:
      return QMessageBox::Information;
    case ui::Icon::Warning:
      return QMessageBox::Warning;
    case ui::Icon::Error:
      return QMessageBox::Critical;
    case ui::Icon::Question:
      return QMessageBox::Question;
  }
  // Reached only with a value outside the enum, which shows no icon.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(ui::Buttons buttons) {
  switch (buttons) {
    case ui::Buttons::Ok:
      return QMessageBox::Ok;
    case ui::Buttons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case ui::Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case ui::Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case ui::Buttons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case ui::Buttons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  // Likewise, an unknown value falls back to a single OK button.
  return QMessageBox::Ok;
}

QMessageBox::StandardButton qtButton(ui::Answer answer) {
  switch (answer) {
    case ui::Answer::Ok:
      return QMessageBox::Ok;
    case ui::Answer::Cancel:
      return QMessageBox::Cancel;
    case ui::Answer::Yes:
      return QMessageBox::Yes;
    case ui::Answer::No:
      return QMessageBox::No;
    case ui::Answer::Retry:
      return QMessageBox::Retry;
    case ui::Answer::Abort:
      return QMessageBox::Abort;
    case ui::Answer::Ignore:
      return QMessageBox::Ignore;
    case ui::Answer::None:
      break;
  }
  // None, or a value outside the enum, yields NoButton.
  return QMessageBox::NoButton;
}

ui::Answer answerOf(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return ui::Answer::Ok;
    case QMessageBox::Cancel:
      return ui::Answer::Cancel;
    case QMessageBox::Yes:
      return ui::Answer::Yes;
    case QMessageBox::No:
      return ui::Answer::No;
    case QMessageBox::Retry:
      return ui::Answer::Retry;
    case QMessageBox::Abort:
      return ui::Answer::Abort;
    case QMessageBox::Ignore:
      return ui::Answer::Ignore;
    // Any other result of exec reads as Cancel.
    default:
      return ui::Answer::Cancel;
  }
}

}  // namespace

QString displayText(const std::string& text) {
  // Example: "Linha 1\rLinha 2" becomes "Linha 1\nLinha 2".
  return QString::fromStdString(text).replace('\r', '\n');
}

std::unique_ptr<QMessageBox> makeMessageBox(const ui::Message& message, QWidget* owner) {
  auto box =
      std::make_unique<QMessageBox>(qtIcon(message.icon), displayText(message.caption),
                                    displayText(message.text), qtButtons(message.buttons), owner);
  // With None the box keeps Qt's own choice of default button.
  if (message.defaultButton != ui::Answer::None) {
    box->setDefaultButton(qtButton(message.defaultButton));
  }
  // An empty detail adds no details section.
  if (!message.detail.empty()) box->setDetailedText(displayText(message.detail));
  return box;
}

QtUi::QtUi() = default;
QtUi::~QtUi() = default;

QWidget* QtUi::ownerWindow(const ui::Owner& owner) const {
  switch (owner.kind) {
    case ui::Owner::Kind::Application:
      return mainWindow_;
    case ui::Owner::Kind::Form: {
      auto it = forms_.find(owner.form);
      // A name never registered falls back to the main window. A registered window that has since
      // been deleted reads as null through QPointer, so the box has no owner.
      return it != forms_.end() ? it->second.data() : mainWindow_.data();
    }
    case ui::Owner::Kind::None:
      return nullptr;
  }
  return nullptr;
}

ui::Answer QtUi::showMessage(const ui::Message& message) {
  auto box = makeMessageBox(message, ownerWindow(message.owner));
  // exec blocks until the box closes, and the button it returns is mapped back to a ui answer.
  return answerOf(box->exec());
}

std::optional<std::string> QtUi::inputQuery(const std::string& caption, const std::string& prompt,
                                            const std::string& defaultValue) {
  bool ok = false;
  QString text =
      QInputDialog::getText(mainWindow_, displayText(caption), displayText(prompt),
                            QLineEdit::Normal, QString::fromStdString(defaultValue), &ok);
  // Cancel yields no value, while OK with an empty field yields an empty string.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

void QtUi::showWait(const ui::WaitState& state) {
  // One wait window is made at the first call and updated by later calls until hideWait destroys
  // it.
  if (!wait_) wait_ = std::make_unique<WaitWindow>();
  wait_->showState(state);
}

void QtUi::hideWait() { wait_.reset(); }

void QtUi::setWaitCursor(bool on) {
  // Qt's override cursors stack, so each set must be matched by one restore; the flag stops
  // repeated calls with the same value from pushing or popping twice.
  if (on == waitCursor_) return;
  waitCursor_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void QtUi::processEvents() { QCoreApplication::processEvents(); }

std::optional<std::string> QtUi::chooseFolder(const std::string& startFolder) {
  TfrmOpenDiretorio chooser(*this);
  DirectoryChooserDialog dialog(chooser, QString::fromStdString(startFolder), mainWindow_);
  dialog.exec();
  // The chooser reports its choice through DiretorioSelecionado, and an empty value there means no
  // folder.
  if (chooser.DiretorioSelecionado.empty()) return std::nullopt;
  return chooser.DiretorioSelecionado;
}

std::optional<std::string> QtUi::chooseFile(const ui::FileRequest& request) {
  QString filter = QString::fromStdString(request.filter);
  QString file = QFileDialog::getOpenFileName(mainWindow_, displayText(request.caption),
                                              QString::fromStdString(request.initialFolder),
                                              filter + " (" + filter + ")");
  // QFileDialog returns an empty name when the dialog is cancelled.
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

void QtUi::previewReport(const report::Document& document) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(document.title));
  // The page size and zero margins are set before the preview is built, so its pages have the
  // report's size.
  QtReportRenderer::setUpPage(document, printer);
  ReportPreview preview(document, &printer, QApplication::activeWindow());
  // Maximised also where no window manager honours the request; shown by exec alone, so that it
  // is modal: the windows behind it take no clicks while it waits.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    preview.setGeometry(screen->availableGeometry());
  preview.setWindowState(Qt::WindowMaximized);
  preview.exec();
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::requestTerminate() {
  ui::Port::requestTerminate();
  // Queued, so quit runs once control is back in the event loop, after the current handler
  // returns.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace incorpora::gui

namespace incorpora::gui {

ui::Answer QtUi::showModal(ui::Form& form) {
  auto factory = formViews_.find(form.formName());
  // A form with no registered view is a programming error, reported as std::logic_error.
  if (factory == formViews_.end())
    throw std::logic_error(std::string("nenhuma janela para o formulário ") + form.formName());
  // The active window becomes the parent, so a modal opened from another modal appears over it;
  // the main window stands in when no window is active.
  QWidget* parent = QApplication::activeWindow();
  if (!parent) parent = mainWindow_;
  // Reset so that a result left from an earlier showing cannot pass for this one.
  form.ModalResult = ui::Answer::None;
  std::unique_ptr<FormDialog> view = factory->second(form, parent);
  // The window registered under this name, if any, is kept and restored after exec, so the name
  // points back to its earlier window once the dialog closes.
  QPointer<QWidget> before = forms_[form.formName()];
  registerForm(form.formName(), view.get());
  view->exec();
  forms_[form.formName()] = before;
  // A dialog closed without the form setting a result counts as Cancel.
  if (form.ModalResult == ui::Answer::None) form.ModalResult = ui::Answer::Cancel;
  return form.ModalResult;
}

}  // namespace incorpora::gui
