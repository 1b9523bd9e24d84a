#pragma once

#include <exception>
#include <string>

namespace incorpora::app {

class Application;

// Shows the message(s) for a failed database write; true when one was shown. Each rule that
// fits the error (its kind, or the database names in its text) shows its own box, in a fixed
// order.
bool ReportWriteError(Application& app, const std::exception& error);

// A line feed and the message from where name starts up to and including the next double
// quote (or to the end).
std::string ExtractQuotedName(const std::string& message, const std::string& upperName);

}  // namespace incorpora::app
