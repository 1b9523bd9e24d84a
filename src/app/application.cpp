/*
 * Holds the program's shared pieces and decides where exceptions nobody handled go: a silent abort
 * is dropped, an unexpected question goes back to the caller, and anything else goes to the
 * installed handler or else to a plain error box.
 */
#include "app/application.h"

#include "app/app_exception.h"
#include "platform/dataset/errors.h"
#include "platform/ui/scripted_ui.h"

namespace incorpora::app {

Application::Application(ui::Port& ui, Installation installation)
    : ui_(ui), installation_(std::move(installation)) {}

Application::~Application() = default;

void Application::InstallExceptionHandler() {
  if (!handler_) handler_ = std::make_unique<TfrmAppException>(*this);
}

void Application::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const dataset::Abort&) {
    return;
  } catch (const ui::UnexpectedQuestion&) {
    // Rethrown so that it leaves this method instead of being shown as a box.
    throw;
  } catch (...) {
  }
  if (handler_) {
    handler_->AppException(error);
    return;
  }
  ui::Message box;
  box.caption = ui::kApplicationTitle;
  box.icon = ui::Icon::Error;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    box.text = e.what();
  } catch (...) {
    box.text = "Erro desconhecido.";
  }
  ui_.showMessage(box);
}

}  // namespace incorpora::app
