#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/column.h"
#include "platform/db/error.h"
#include "platform/db/value.h"

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace incorpora::db {

class ClientLibrary;
class Connection;
class Statement;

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

// An open cursor. Rows are fetched one at a time. When the statement ran outside an explicit
// transaction, the result set owns the transaction and commits it when the rows are exhausted
// or the result set is closed.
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
  ResultSet(std::shared_ptr<Statement> stmt, Firebird::IResultSet* cursor,
            Firebird::ITransaction* ownTx);
  void release() noexcept;

  std::shared_ptr<Statement> stmt_;
  Firebird::IResultSet* cursor_ = nullptr;
  Firebird::ITransaction* ownTx_ = nullptr;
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
// query's text is already being read.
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
  struct ParamSlot;
  struct OutputField {
    unsigned type, offset, nullOffset, length;
    int scale;
  };
  Statement(Connection& conn, std::string sql);
  void describeOutput();
  std::vector<unsigned char> packParams(const Params& params, Firebird::ITransaction* tx);
  Firebird::IMessageMetadata* paramMetadata(const std::vector<ParamSlot>& slots);
  Row unpackRow(const unsigned char* buffer, Firebird::ITransaction* tx) const;

  Connection& conn_;
  std::shared_ptr<ClientLibrary> lib_;  // outlives the connection while a result set is open
  std::string sql_;
  Firebird::IStatement* stmt_ = nullptr;
  Firebird::IMessageMetadata* outMeta_ = nullptr;
  std::vector<OutputField> outFields_;
  unsigned outLength_ = 0;
  std::vector<unsigned> paramTypes_;  // Firebird SQL type of each parameter as described
  std::vector<ParamSlot> lastSlots_;
  Firebird::IMessageMetadata* lastParamMeta_ = nullptr;
  std::vector<std::pair<unsigned, unsigned>> paramOffsets_;  // value and null flag, per slot
  unsigned paramLength_ = 0;
  std::shared_ptr<const std::vector<Column>> columns_;
  unsigned statementType_ = 0;
  bool hasCursor_ = false;
  bool cursorOpen_ = false;
};

// Whether a statement that meets a row another transaction has changed waits for it to end, or
// fails at once with the update-conflict error.
enum class LockWait { Wait, NoWait };

// A database attachment. Only one explicit transaction at a time; without one, every
// statement runs in a transaction of its own, committed at once.
class Connection {
 public:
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
  bool connected() const { return attachment_ != nullptr; }
  void close();

  void startTransaction(LockWait lockWait = LockWait::Wait);
  void commit();
  void rollback();
  bool inTransaction() const { return transaction_ != nullptr; }

  // Prepared once per SQL text and kept. Executing DDL empties the cache, because statements
  // prepared before a committed ALTER may keep the old trigger state.
  Statement& prepare(const std::string& sql);
  void dropCachedStatements();
  std::size_t cachedStatementCount() const { return cache_.size(); }
  // Statements executed or opened on this connection so far.
  std::uint64_t statementsRun() const { return statementsRun_; }

  ExecResult execute(const std::string& sql, const Params& params = {});
  ResultSet query(const std::string& sql, const Params& params = {});
  // The first row of a query, or nothing.
  std::optional<Row> queryOne(const std::string& sql, const Params& params = {});

 private:
  friend class Statement;
  friend class ResultSet;
  Connection() = default;
  void attach(const std::string& libraryName, const ConnectParams& params,
              const CreateOptions* create);
  Firebird::ITransaction* beginTransaction(bool readOnly, LockWait lockWait = LockWait::Wait);
  std::shared_ptr<Statement> cached(const std::string& sql);
  // Text crosses this boundary as UTF-8 inside, the connection character set outside.
  std::string toDatabase(std::string_view utf8) const;
  std::string fromDatabase(std::string_view bytes) const;

  std::shared_ptr<ClientLibrary> lib_;
  std::string database_;
  unsigned charsetId_ = 0;
  Firebird::IAttachment* attachment_ = nullptr;
  Firebird::ITransaction* transaction_ = nullptr;
  bool ddlInTransaction_ = false;
  std::uint64_t statementsRun_ = 0;
  std::map<std::string, std::shared_ptr<Statement>> cache_;
};

}  // namespace incorpora::db
