#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace incorpora::db {

// A failure of the database or of the access layer. what() is Firebird's whole status text
// (lines joined by "\n-"), so constraint, index, trigger and exception names are in it.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text, std::vector<std::intptr_t> gdsCodes = {}, int sqlCode = 0,
                 std::string sqlState = {})
      : std::runtime_error(text),
        gdsCodes_(std::move(gdsCodes)),
        sqlCode_(sqlCode),
        sqlState_(std::move(sqlState)) {}

  // Firebird's error codes (isc_...) in the order of the status vector; empty for errors of
  // the access layer itself.
  const std::vector<std::intptr_t>& gdsCodes() const { return gdsCodes_; }
  bool hasCode(std::intptr_t code) const;
  int sqlCode() const { return sqlCode_; }
  const std::string& sqlState() const { return sqlState_; }

 private:
  std::vector<std::intptr_t> gdsCodes_;
  int sqlCode_;
  std::string sqlState_;
};

}  // namespace incorpora::db
