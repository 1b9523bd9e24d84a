#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/connection.h"

namespace incorpora::testing {

// The Firebird client library the tests load (INCORPORA_FBCLIENT, default libfbclient.so.2).
std::string clientLibrary();

// A folder of this test process's own, removed when the process ends.
std::filesystem::path scratchDir();

// Connection parameters for an embedded database file.
db::ConnectParams embedded(const std::filesystem::path& file);

// A fresh embedded database: a copy of the template named templateName, which `build` fills the
// first time the name is asked for in this process (on a new empty database, which it must
// leave committed). Later calls only copy the file.
std::unique_ptr<db::Connection> freshDatabase(const std::string& templateName,
                                              const std::function<void(db::Connection&)>& build);

// A test with a fresh empty database.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  db::Connection& db() { return *db_; }

 private:
  std::unique_ptr<db::Connection> db_;
};

}  // namespace incorpora::testing
