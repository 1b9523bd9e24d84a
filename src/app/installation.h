#pragma once

#include <filesystem>
#include <string>

namespace incorpora::app {

// Where the program runs from: the folder that holds VELU.INI, and the executable's base name.
struct Installation {
  std::filesystem::path folder;
  std::string executableName;

  // The folder named by VELU_HOME when set, otherwise the executable's folder.
  static Installation current();
};

}  // namespace incorpora::app
