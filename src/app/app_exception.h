#pragma once

#include <exception>
#include <optional>
#include <string>

#include "platform/dataset/errors.h"
#include "platform/db/error.h"
#include "platform/ui/message.h"

namespace incorpora::app {

class Application;

// The address named by the messages that send the person to the table-definition downloads.
inline constexpr const char* kSupportSite = "www.incorpora.com.br";

// What the handler does for one exception: the box to show, and whether the main connection
// is then opened again.
struct ErrorReaction {
  ErrorReaction() = default;
  ErrorReaction(ui::Message box, bool reconnectAfter = false)
      : message(std::move(box)), reconnect(reconnectAfter) {}
  std::optional<ui::Message> message;
  bool reconnect = false;
};

// Owner of the application's exception handler: turns an exception nobody handled into a
// Portuguese message and lets the program go on.
class TfrmAppException {
 public:
  explicit TfrmAppException(Application& app) : app_(app) {}

  void AppException(std::exception_ptr error);

  // By the kind of failure: the datasets' own errors, the database's, conversions, everything
  // else.
  ErrorReaction DatasetErrorReaction(const dataset::DatasetError& error) const;
  ErrorReaction FirebirdErrorReaction(const db::Error& error) const;
  ErrorReaction ConversionErrorReaction(const std::string& message) const;
  ErrorReaction OtherErrorReaction(const std::string& message) const;

 private:
  void React(const ErrorReaction& reaction);
  // A lost server: the main data module's connection is closed and opened again.
  void ReconnectMainConnection();

  Application& app_;
};

}  // namespace incorpora::app
