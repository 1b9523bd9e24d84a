#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace incorpora::db {

// What went wrong, as code that reacts to an error decides on it.
enum class ErrorKind {
  PrimaryOrUniqueKey,  // a primary key, unique constraint or unique index already has the value
  ForeignKey,          // a row without its master, or a master that still has rows
  MissingValue,        // null in a NOT NULL column
  UpdateConflict,      // the row was changed by a concurrent transaction (Firebird: "deadlock")
  LockConflict,        // an object in use by another transaction, or a lock wait timed out
  LostConnection,      // the server or the attachment is gone, or cannot be reached
  Conversion,          // a value that does not convert or fit: bad text, overflow, truncation
  UserException,       // an exception raised by a trigger or procedure
  UnknownTable,        // the statement names a table the database does not have
  UnknownColumn,       // the statement names a column the table does not have
  Other,
};

// One code of Firebird's status vector with the strings that fill its text.
struct StatusCode {
  std::intptr_t code = 0;
  std::vector<std::string> args;
};

// A failure of the database or of the access layer. what() is Firebird's whole status text
// (lines joined by "\n-"), so constraint, index, trigger and exception names are in it; the
// statement's SQL, its table and the failing row's key come along where they are known.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text, ErrorKind kind = ErrorKind::Other)
      : std::runtime_error(text), kind_(kind) {}
  Error(const std::string& text, std::vector<StatusCode> status, int sqlCode, std::string sqlState);
  // The same error told with another text.
  Error(const std::string& text, const Error& from) : Error(from) {
    static_cast<std::runtime_error&>(*this) = std::runtime_error(text);
  }

  ErrorKind kind() const { return kind_; }
  // Firebird's error codes (isc_...) in the order of the status vector; empty for errors of
  // the access layer itself.
  std::vector<std::intptr_t> gdsCodes() const;
  bool hasCode(std::intptr_t code) const;
  // The strings of the first occurrence of code ("FK_T", "T" for a foreign key), or none.
  std::vector<std::string> argsOf(std::intptr_t code) const;
  // The constraint or unique index violated, the unknown table or column, the NOT NULL column.
  const std::string& object() const { return object_; }
  // ForeignKey: a master row that still has detail rows (not a detail without its master).
  bool referencesPresent() const;
  // PrimaryOrUniqueKey: a unique index (not a PRIMARY KEY or UNIQUE constraint).
  bool uniqueIndex() const;
  int sqlCode() const { return sqlCode_; }
  const std::string& sqlState() const { return sqlState_; }

  const std::string& sql() const { return sql_; }
  const std::string& table() const { return table_; }
  const std::string& key() const { return key_; }  // as Firebird shows it: "ID" = 1
  // The first of each that is still unknown is kept.
  void addContext(const std::string& sql, const std::string& table = {},
                  const std::string& key = {});

 private:
  std::vector<StatusCode> status_;
  ErrorKind kind_ = ErrorKind::Other;
  int sqlCode_ = 0;
  std::string sqlState_;
  std::string object_, sql_, table_, key_;
};

}  // namespace incorpora::db
