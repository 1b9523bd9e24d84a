#pragma once

#include <optional>
#include <string>

#include "platform/report/document.h"
#include "platform/ui/form.h"
#include "platform/ui/message.h"

namespace incorpora::ui {

// What the wait panel shows: a caption, a status line and an optional progress bar.
struct WaitState {
  std::string caption;
  std::string status;
  bool progressVisible = false;
  int position = 0;
  int maximum = 100;
  bool operator==(const WaitState&) const = default;
};

struct FileRequest {
  std::string caption;
  std::string filter;            // e.g. "INCORPA.XML"
  std::string defaultExtension;  // e.g. "*.xml"
  std::string initialFolder;
};

// The one way the system talks to a person.
class Port {
 public:
  virtual ~Port() = default;

  // Shows a modal box and returns the button pressed.
  virtual Answer showMessage(const Message& message) = 0;
  // An input box; nothing when the person cancels.
  virtual std::optional<std::string> inputQuery(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& defaultValue) = 0;
  // An input box that gives the default back when cancelled.
  std::string inputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultValue);

  // The wait panel: shown (or updated) with a state, hidden when the work ends.
  virtual void showWait(const WaitState& state) = 0;
  virtual void hideWait() = 0;
  virtual void setWaitCursor(bool on) = 0;

  // Lets pending window events run (repaints, a Cancel button's click).
  virtual void processEvents() = 0;

  virtual std::optional<std::string> chooseFolder(const std::string& startFolder) = 0;
  virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
  // The report's screen preview (printing and saving are offered from it).
  virtual void previewReport(const report::Document& document) = 0;

  virtual void beep() = 0;

  // Shows the form modally until a button closes it; its FormShow runs as it appears.
  // Returns the form's ModalResult (Cancel when it was closed otherwise).
  virtual Answer showModal(Form& form) = 0;

  // Asks the application to end once control returns to its event loop.
  virtual void requestTerminate() { terminateRequested_ = true; }
  bool terminateRequested() const { return terminateRequested_; }

 private:
  bool terminateRequested_ = false;
};

}  // namespace incorpora::ui
