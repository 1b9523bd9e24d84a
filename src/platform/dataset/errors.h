#pragma once

#include <stdexcept>
#include <string>

namespace incorpora::dataset {

// What a dataset refused, as the application's handler decides on it.
enum class DatasetErrorKind {
  Other,
  Closed,         // a row operation on a dataset without fields
  FieldNotFound,  // a field name the dataset does not have
  NotEditing,     // a value set outside Edit or Insert
  EmptyDataset,   // a row operation on a dataset without rows
  FieldRequired,  // a post that leaves a required field null
  KeyViolation,   // a post that repeats the key of a unique index
  InvalidDate,    // a value that is not a date for a date or time field
  InvalidNumber,  // a value that is not a number for a numeric field
  OutOfRange,     // a number beyond its field's range
  InvalidValue,   // any other value that does not fit its field
  RecordChanged,  // the row to write is gone from the database or was changed there
  FileNotFound,   // a data-packet file that does not exist
};

// Who and what the error is about, where known.
struct DatasetErrorContext {
  std::string dataset = {};  // the dataset's name
  std::string field = {};
  std::string value = {};    // the value refused, as text
  std::string minimum = {};  // OutOfRange: the field's range
  std::string maximum = {};
  std::string file = {};  // FileNotFound
};

// A misuse of a dataset or a value that does not fit its field (unknown field, Post outside
// Edit/Insert, "abc" for an integer field ...). The text is for people; code decides on kind().
class DatasetError : public std::runtime_error {
 public:
  explicit DatasetError(const std::string& text, DatasetErrorKind kind = DatasetErrorKind::Other,
                        DatasetErrorContext context = {})
      : std::runtime_error(text), kind_(kind), context_(std::move(context)) {}

  DatasetErrorKind kind() const { return kind_; }
  const DatasetErrorContext& context() const { return context_; }

 private:
  DatasetErrorKind kind_;
  DatasetErrorContext context_;
};

// A changed row that a provider could not write as asked (not found, or more than one row hit):
// the statement, the table and the row's key ("ID=1, NUMSUB=2") go with the message.
class WriteError : public DatasetError {
 public:
  WriteError(const std::string& message, DatasetErrorKind kind, std::string sql, std::string table,
             std::string key)
      : DatasetError(message, kind),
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
