#pragma once

#include <string>

#include "cli/options.h"

namespace incorpora::cli {

// --pasta FOLDER --mes M, the arguments of the commands that work on one month of a file set.
struct MonthFolder {
  std::string folder;  // ends with a separator
  int month = 0;
};

// Throws std::invalid_argument naming what is wrong.
MonthFolder parseMonthFolder(const Args& args);

}  // namespace incorpora::cli
