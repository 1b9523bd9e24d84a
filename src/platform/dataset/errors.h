#pragma once

#include <stdexcept>
#include <string>

namespace incorpora::dataset {

// A misuse of a dataset or a value that does not fit its field (unknown field, Post outside
// Edit/Insert, "abc" for an integer field ...).
class DatasetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A changed row that a provider could not write as asked (not found, or more than one row hit):
// the statement, the table and the row's key ("ID=1, NUMSUB=2") go with the message.
class WriteError : public DatasetError {
 public:
  WriteError(const std::string& message, std::string sql, std::string table, std::string key)
      : DatasetError(message),
        sql_(std::move(sql)),
        table_(std::move(table)),
        key_(std::move(key)) {}
  const std::string& sql() const { return sql_; }
  const std::string& table() const { return table_; }
  const std::string& key() const { return key_; }

 private:
  std::string sql_;
  std::string table_;
  std::string key_;
};

// A filter expression that does not parse or does not fit the dataset's fields.
class FilterError : public DatasetError {
 public:
  using DatasetError::DatasetError;
};

// A data-packet file that cannot be read or written; the text names the file and the fault.
class PacketError : public DatasetError {
 public:
  using DatasetError::DatasetError;
};

// A silent stop: a handler chose to abort the operation without a message.
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "operação abortada"; }
};

}  // namespace incorpora::dataset
