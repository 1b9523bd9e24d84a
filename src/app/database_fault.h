#pragma once

#include <exception>
#include <optional>
#include <string>

#include "platform/ui/message.h"

namespace incorpora::app {

// Firebird's embedded engine holds the file locked while another program has it open: the
// attach then fails on the "lock" operation rather than on opening the file.
bool DatabaseInUse(const std::string& cause);

// What a database failure that stops a run means, in the person's language: what happened and
// what to do. Nothing when the failure is not the database's or is none of the known kinds (a
// full disk, a file that cannot be written, a database in use, a server gone, a lock conflict).
std::optional<std::string> DatabaseFaultText(const std::exception& error);

// The box that tells why a run stopped: `box` as given, or, for a known database failure, that
// failure's sentence with Firebird's own text as the detail.
ui::Message StoppedRunBox(const std::exception& error, ui::Message box);

}  // namespace incorpora::app
