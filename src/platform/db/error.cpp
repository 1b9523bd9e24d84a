#include "platform/db/error.h"

#include <firebird/Interface.h>

#include <algorithm>

namespace incorpora::db {
namespace {

ErrorKind kindOf(const Error& e) {
  auto any = [&](std::initializer_list<std::intptr_t> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](std::intptr_t c) { return e.hasCode(c); });
  };
  if (any({isc_unique_key_violation, isc_no_dup})) return ErrorKind::PrimaryOrUniqueKey;
  if (any({isc_foreign_key})) return ErrorKind::ForeignKey;
  if (any({isc_not_valid, isc_not_valid_for})) return ErrorKind::MissingValue;
  if (any({isc_update_conflict, isc_deadlock})) return ErrorKind::UpdateConflict;
  if (any({isc_lock_conflict, isc_lock_timeout})) return ErrorKind::LockConflict;
  if (any({isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
           isc_lost_db_connection, isc_att_shutdown, isc_shutdown, isc_bad_db_handle}))
    return ErrorKind::LostConnection;
  if (any({isc_except, isc_except2})) return ErrorKind::UserException;
  if (any({isc_convert_error, isc_arith_except})) return ErrorKind::Conversion;
  return ErrorKind::Other;
}

// "\"T\".\"COL\"" of a validation error: the table.
std::string tableOfColumn(const std::string& column) {
  std::size_t dot = column.find("\".\"");
  if (column.size() < 2 || column[0] != '"' || dot == std::string::npos) return {};
  return column.substr(1, dot - 1);
}

}  // namespace

Error::Error(const std::string& text, std::vector<StatusCode> status, int sqlCode,
             std::string sqlState)
    : std::runtime_error(text),
      status_(std::move(status)),
      sqlCode_(sqlCode),
      sqlState_(std::move(sqlState)) {
  kind_ = kindOf(*this);
  for (std::intptr_t code : {isc_unique_key_violation, isc_foreign_key}) {
    auto args = argsOf(code);
    if (args.size() >= 2 && table_.empty()) table_ = args[1];
  }
  if (auto args = argsOf(isc_not_valid); !args.empty() && table_.empty())
    table_ = tableOfColumn(args[0]);
  if (auto args = argsOf(isc_idx_key_value); !args.empty()) key_ = args[0];
}

std::vector<std::intptr_t> Error::gdsCodes() const {
  std::vector<std::intptr_t> codes;
  for (const StatusCode& s : status_) codes.push_back(s.code);
  return codes;
}

bool Error::hasCode(std::intptr_t code) const {
  return std::any_of(status_.begin(), status_.end(),
                     [&](const StatusCode& s) { return s.code == code; });
}

std::vector<std::string> Error::argsOf(std::intptr_t code) const {
  for (const StatusCode& s : status_)
    if (s.code == code) return s.args;
  return {};
}

void Error::addContext(const std::string& sql, const std::string& table, const std::string& key) {
  if (sql_.empty()) sql_ = sql;
  if (table_.empty()) table_ = table;
  if (key_.empty()) key_ = key;
}

}  // namespace incorpora::db
