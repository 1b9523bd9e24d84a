#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace incorpora::os {

// "\" and "/" both separate folders in the paths the program reads.
bool isSeparator(char c);
bool endsWithSeparator(std::string_view path);

// The path with every separator turned into this platform's own.
std::string nativePath(std::string_view path);

// The entry of folder whose name equals name without regard to case (the exact name first).
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& folder,
                                                      const std::string& name);

}  // namespace incorpora::os
