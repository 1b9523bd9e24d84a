/*
 * Builds an Error from Firebird's status vector: the constructor keeps the vector, sorts it into
 * an ErrorKind and takes the violated object, its table and the failing key from the strings of
 * particular codes. The accessors search the vector again on each call, and addContext fills in
 * SQL, table and key only where the status gave none.
 */
#include "platform/db/error.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <tuple>
#include <utility>

namespace incorpora::db {
namespace {

// The groups are tried in this order and the first with any code present decides, so a vector
// holding both isc_foreign_key and isc_lock_conflict is ForeignKey.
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
  if (any({isc_dsql_relation_err})) return ErrorKind::UnknownTable;
  if (any({isc_dsql_field_err})) return ErrorKind::UnknownColumn;
  return ErrorKind::Other;
}

// "\"T\".\"COL\"" of a validation error: the table and the column.
std::pair<std::string, std::string> tableAndColumn(const std::string& name) {
  std::size_t dot = name.find("\".\"");
  // Anything not shaped like two quoted names joined by a dot comes back whole as the column with
  // an empty table; for "T"."COL" (nine characters, separator at 2) the slices are one character
  // from 1 and three from 5.
  if (name.size() < 5 || name[0] != '"' || name.back() != '"' || dot == std::string::npos)
    return {{}, name};
  return {name.substr(1, dot - 1), name.substr(dot + 3, name.size() - dot - 4)};
}

// The name that follows a code's own line, as in "Table unknown / NAOEXISTE".
std::string nameAfter(const std::vector<StatusCode>& status, std::intptr_t code) {
  // The loop stops one short of the end so status[i + 1] exists; a vector of fewer than two
  // entries yields an empty name.
  for (std::size_t i = 0; i + 1 < status.size(); ++i)
    if (status[i].code == code && !status[i + 1].args.empty()) return status[i + 1].args[0];
  return {};
}

}  // namespace

Error::Error(const std::string& text, std::vector<StatusCode> status, int sqlCode,
             std::string sqlState)
    : std::runtime_error(text),
      status_(std::move(status)),
      sqlCode_(sqlCode),
      sqlState_(std::move(sqlState)) {
  kind_ = kindOf(*this);
  // The first of these codes that carries arguments sets object from its first string and table
  // from its second; later codes only fill what is still empty.
  for (std::intptr_t code : {isc_unique_key_violation, isc_foreign_key, isc_no_dup}) {
    auto args = argsOf(code);
    if (!args.empty() && object_.empty()) object_ = args[0];
    if (args.size() >= 2 && table_.empty()) table_ = args[1];
  }
  // Used only when no constraint or index name was found, and splits the quoted pair into table
  // and column.
  if (auto args = argsOf(isc_not_valid); !args.empty() && object_.empty())
    std::tie(table_, object_) = tableAndColumn(args[0]);
  for (std::intptr_t code : {isc_dsql_relation_err, isc_dsql_field_err})
    if (object_.empty()) object_ = nameAfter(status_, code);
  if (auto args = argsOf(isc_idx_key_value); !args.empty()) {
    key_ = args[0];
    // Strips one pair of enclosing parentheses, leaving the key in the form key() shows.
    if (key_.size() >= 2 && key_.front() == '(' && key_.back() == ')')
      key_ = key_.substr(1, key_.size() - 2);
  }
}

bool Error::referencesPresent() const { return hasCode(isc_foreign_key_references_present); }

bool Error::uniqueIndex() const { return hasCode(isc_no_dup); }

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

// Fields already set, whether from the status vector or an earlier call, are never overwritten.
void Error::addContext(const std::string& sql, const std::string& table, const std::string& key) {
  if (sql_.empty()) sql_ = sql;
  if (table_.empty()) table_ = table;
  if (key_.empty()) key_ = key;
}

}  // namespace incorpora::db
