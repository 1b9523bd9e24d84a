#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace incorpora::testing {

// The error `f` throws; a test failure, and a stand-in error, when it throws none.
inline std::exception_ptr provoke(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  ADD_FAILURE() << "no error";
  return std::make_exception_ptr(std::runtime_error("(no error)"));
}

// The text of an error that is a std::exception.
inline std::string what(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  }
}

}  // namespace incorpora::testing
