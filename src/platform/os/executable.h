#pragma once

#include <filesystem>

namespace incorpora::os {

// The running program's file, with its folder.
std::filesystem::path executablePath();

}  // namespace incorpora::os
