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
