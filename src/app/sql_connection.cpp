/*
 * Connection and statement wrappers that attach lazily. Every SqlQuery call goes through
 * SqlConnection::db, which opens first when not connected. Open runs BeforeConnect before it reads
 * LibraryName and Params, so that hook can fill them in or throw to stop the attach.
 */
#include "app/sql_connection.h"

namespace incorpora::app {

void SqlConnection::Open() {
  if (BeforeConnect) BeforeConnect();
  connection_ = std::make_unique<db::Connection>(LibraryName, Params);
}

void SqlConnection::Close() {
  if (connection_) connection_->close();
  connection_.reset();
}

db::Connection& SqlConnection::db() {
  if (!Connected()) Open();
  return *connection_;
}

db::ExecResult SqlQuery::ExecSQL(const std::string& sql, const db::Params& params) {
  return connection_.db().execute(sql, params);
}

db::ResultSet SqlQuery::Open(const std::string& sql, const db::Params& params) {
  return connection_.db().query(sql, params);
}

std::optional<db::Row> SqlQuery::OpenOne(const std::string& sql, const db::Params& params) {
  return connection_.db().queryOne(sql, params);
}

}  // namespace incorpora::app
