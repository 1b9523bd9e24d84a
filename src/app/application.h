#pragma once

#include <exception>
#include <memory>

#include "app/installation.h"
#include "platform/ui/port.h"

namespace incorpora::app {

class TDM;
class TfrmAppException;

// The running program: the person's ui, the installation, the exception handler once installed
// and the main data module once created.
class Application {
 public:
  Application(ui::Port& ui, Installation installation);
  ~Application();

  ui::Port& ui() { return ui_; }
  const Installation& installation() const { return installation_; }

  // Creates the handler the first time; later calls keep it.
  void InstallExceptionHandler();
  TfrmAppException* exceptionHandler() { return handler_.get(); }
  // What happens to an exception nobody handled: the installed handler shows it, otherwise a
  // plain error box with its text. A silent abort shows nothing.
  void HandleException(std::exception_ptr error);

  TDM* dm() { return dm_; }
  void setDm(TDM* dm) { dm_ = dm; }

  void Terminate() { ui_.requestTerminate(); }
  bool Terminated() const { return ui_.terminateRequested(); }

 private:
  ui::Port& ui_;
  Installation installation_;
  std::unique_ptr<TfrmAppException> handler_;
  TDM* dm_ = nullptr;
};

}  // namespace incorpora::app
