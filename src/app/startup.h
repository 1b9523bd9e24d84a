#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/message.h"

namespace incorpora::app {

class Application;
class TDM;

enum class Mode { Generator, Incorporation };

// The mode named by the third command-line parameter: exactly "1" or "2".
std::optional<Mode> ModeFromParameters(const std::vector<std::string>& parameters);

// The refusal when the program was not started by the suite's main module.
ui::Message WrongModeMessage();

// Creates the main data module as start-up does: a failure of its creation goes to the
// application's exception handler and leaves the module as far as it got.
std::unique_ptr<TDM> CreateDataModule(Application& app);

}  // namespace incorpora::app
