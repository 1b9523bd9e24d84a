#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/column.h"
#include "platform/db/error.h"
#include "platform/db/handle.h"
#include "platform/db/value.h"

namespace incorpora::db {

class Connection;
class Statement;
struct Session;
struct OpenCursor;

using Params = std::vector<Value>;

struct ConnectParams {
  std::string database;  // "host:path" reaches a server; a plain path opens it in-process
  std::string user = "SYSDBA";
  std::string password;
  std::string role;
  std::string charset = "WIN1252";
  int connectTimeoutSeconds = 10;
};

struct CreateOptions {
  int pageSize = 8192;
  // Off only for databases the program creates itself (tests, demo): ~100x faster commits.
  bool forcedWrites = false;
};

// One row of a result, detached from the cursor.
class Row {
 public:
  Row() = default;
  Row(std::shared_ptr<const std::vector<Column>> columns, std::vector<Value> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}
  std::size_t size() const { return values_.size(); }
  const Value& operator[](std::size_t i) const { return values_.at(i); }
  // By alias, case-insensitive; throws Error naming the column when there is none.
  const Value& operator[](std::string_view alias) const;
  const std::vector<Column>& columns() const { return *columns_; }
  const std::vector<Value>& values() const { return values_; }

 private:
  std::shared_ptr<const std::vector<Column>> columns_;
  std::vector<Value> values_;
};

// An open cursor. Rows are fetched one at a time. When the statement ran outside a transaction
// scope, the result set owns its transaction and commits it when the rows are exhausted or the
// result set is closed.
class ResultSet {
 public:
  ResultSet(ResultSet&&) noexcept;
  ResultSet& operator=(ResultSet&&) noexcept;
  ~ResultSet();

  bool next();
  const Row& row() const { return row_; }
  const Value& operator[](std::size_t i) const { return row_[i]; }
  const Value& operator[](std::string_view alias) const { return row_[alias]; }
  const std::vector<Column>& columns() const { return *columns_; }
  void close();

 private:
  friend class Statement;
  ResultSet(std::shared_ptr<Statement> stmt, std::shared_ptr<OpenCursor> open);
  void release() noexcept;

  std::shared_ptr<Statement> stmt_;
  std::shared_ptr<OpenCursor> open_;
  std::shared_ptr<const std::vector<Column>> columns_;
  std::vector<unsigned char> buffer_;
  Row row_;
};

// Result of a statement that does not open a cursor.
struct ExecResult {
  std::int64_t rowsAffected = 0;
  std::optional<Row> returned;  // RETURNING values, or the outputs of EXECUTE PROCEDURE
};

// A prepared statement with positional parameters ("?"), kept in its connection's cache.
// Firebird allows one open cursor per statement: the connection prepares a second copy when a
// query's text is already being read. A statement keeps its attachment's state alive, so one
// used after its connection closed fails with an Error instead of reaching freed memory.
class Statement : public std::enable_shared_from_this<Statement> {
 public:
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  const std::string& sql() const { return sql_; }
  const std::vector<Column>& columns() const { return *columns_; }
  std::size_t parameterCount() const { return paramTypes_.size(); }
  bool hasCursor() const { return hasCursor_; }
  bool isDdl() const;

  ExecResult execute(const Params& params = {});
  ResultSet open(const Params& params = {});

 private:
  friend class Connection;
  friend class ResultSet;
  friend struct Session;
  struct ParamSlot;
  struct OutputField {
    unsigned type, offset, nullOffset, length;
    int scale;
  };
  Statement(std::shared_ptr<Session> session, std::string sql);
  void describeOutput();
  std::vector<unsigned char> packParams(const Params& params, Firebird::ITransaction* tx);
  Firebird::IMessageMetadata* paramMetadata(const std::vector<ParamSlot>& slots);
  void putBlob(unsigned char* at, const std::string& bytes, Firebird::ITransaction* tx);
  std::string readBlob(const unsigned char* at, Firebird::ITransaction* tx) const;
  Row unpackRow(const unsigned char* buffer, Firebird::ITransaction* tx) const;
  // The transaction a statement runs in: the open scope's, or a new one of its own.
  Firebird::ITransaction* transactionFor(Handle<Firebird::ITransaction>& own) const;

  std::shared_ptr<Session> session_;
  std::string sql_;
  Handle<Firebird::IStatement> stmt_;
  Handle<Firebird::IMessageMetadata> outMeta_;
  std::vector<OutputField> outFields_;
  unsigned outLength_ = 0;
  std::vector<unsigned> paramTypes_;  // Firebird SQL type of each parameter as described
  std::vector<ParamSlot> lastSlots_;
  Handle<Firebird::IMessageMetadata> lastParamMeta_;
  std::vector<std::pair<unsigned, unsigned>> paramOffsets_;  // value and null flag, per slot
  unsigned paramLength_ = 0;
  std::shared_ptr<const std::vector<Column>> columns_;
  unsigned statementType_ = 0;
  bool hasCursor_ = false;
  bool cursorOpen_ = false;
};

// A database attachment. Statements run in the open transaction scope (see Transaction); without
// one, every statement runs in a transaction of its own, committed at once.
class Connection {
 public:
  // Prepared statements kept at most; the least recently used one goes first.
  static constexpr std::size_t kStatementCacheLimit = 128;

  // libraryName: the Firebird client library's file name (e.g. libfbclient.so.2).
  Connection(const std::string& libraryName, const ConnectParams& params);
  // Creates a new database and attaches to it.
  static std::unique_ptr<Connection> create(const std::string& libraryName,
                                            const ConnectParams& params,
                                            const CreateOptions& options = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& database() const { return database_; }
  bool connected() const;
  void close();

  // A transaction scope is open.
  bool inTransaction() const;

  // Prepared once per SQL text and kept. Executing DDL empties the cache, because statements
  // prepared before a committed ALTER may keep the old trigger state.
  std::shared_ptr<Statement> prepare(const std::string& sql);
  void dropCachedStatements();
  std::size_t cachedStatementCount() const { return cache_.size(); }
  // Statements executed or opened on this connection so far.
  std::uint64_t statementsRun() const;

  // The columns of a table's primary key, read from the catalogue once per table; executing DDL
  // forgets them. Empty for a view or a table without one.
  const std::vector<std::string>& primaryKey(const std::string& table);

  ExecResult execute(const std::string& sql, const Params& params = {});
  ResultSet query(const std::string& sql, const Params& params = {});
  // The first row of a query, or nothing.
  std::optional<Row> queryOne(const std::string& sql, const Params& params = {});

 private:
  friend class Transaction;
  Connection();
  void attach(const std::string& libraryName, const ConnectParams& params,
              const CreateOptions* create);
  std::shared_ptr<Statement> cached(const std::string& sql);

  std::shared_ptr<Session> session_;
  std::string database_;
  std::list<std::shared_ptr<Statement>> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<std::shared_ptr<Statement>>::iterator> cache_;
  std::unordered_map<std::string, std::vector<std::string>> primaryKeys_;
};

}  // namespace incorpora::db
