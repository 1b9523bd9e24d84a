#pragma once

#include <filesystem>

namespace incorpora::os {

// Whether the medium that holds path answers with a size (a floppy drive with a disk in it).
bool mediumReady(const std::filesystem::path& path);

}  // namespace incorpora::os
