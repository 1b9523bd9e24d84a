#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/db/connection.h"

namespace incorpora::app {

// A database connection component: its parameters are filled in by BeforeConnect, and using it
// while closed connects it first.
class SqlConnection {
 public:
  explicit SqlConnection(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  std::function<void()> BeforeConnect;
  std::string LibraryName;
  db::ConnectParams Params;

  // Runs BeforeConnect, then attaches with the parameters it left.
  void Open();
  void Close();
  bool Connected() const { return connection_ && connection_->connected(); }
  // The attachment, connecting first when closed.
  db::Connection& db();

 private:
  std::string name_;
  std::unique_ptr<db::Connection> connection_;
};

// An ad-hoc statement object on a connection: its text is replaced before each use.
class SqlQuery {
 public:
  explicit SqlQuery(SqlConnection& connection) : connection_(connection) {}

  db::ExecResult ExecSQL(const std::string& sql, const db::Params& params = {});
  db::ResultSet Open(const std::string& sql, const db::Params& params = {});
  std::optional<db::Row> OpenOne(const std::string& sql, const db::Params& params = {});

 private:
  SqlConnection& connection_;
};

}  // namespace incorpora::app
