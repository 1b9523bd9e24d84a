#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace incorpora {

// Rewrites a problems file: one Windows-1252 line each, CR LF.
void writeProblemsFile(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace incorpora
