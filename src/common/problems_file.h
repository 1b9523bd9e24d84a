#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace incorpora {

// Rewrites a problems file: one Windows-1252 line each, CR LF.
void writeProblemsFile(const std::filesystem::path& file, const std::vector<std::string>& lines);

// The lines of a problems file, in UTF-8.
std::vector<std::string> readProblemsFile(const std::filesystem::path& file);

}  // namespace incorpora
