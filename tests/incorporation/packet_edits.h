#pragma once

#include <filesystem>
#include <string>

namespace incorpora::testing {

// Rewrites a generated packet without one of its columns, as an older generator wrote it.
void dropColumn(const std::filesystem::path& packet, const std::string& column);
// Rewrites the version record's VERSAO.
void setVersion(const std::filesystem::path& packet, const std::string& version);

}  // namespace incorpora::testing
