/*
 * Opens or creates a Firebird database and runs statements through a bounded, least-recently-used
 * cache of prepared statements, with primary keys cached per table. State shared with statements
 * lives in a Session held by shared_ptr, so statements and result sets outlive close. prepare,
 * execute and query all obtain statements through cached. Running DDL through execute clears both
 * caches.
 */
#include "platform/db/connection.h"

#include <memory>

#include "platform/db/client_library.h"
#include "platform/db/session.h"

namespace incorpora::db {
namespace {

struct Charset {
  const char* name;
  unsigned id;
};
// Only these three connection character sets are accepted.
constexpr Charset kCharsets[] = {{"NONE", 0}, {"WIN1252", 53}, {"UTF8", 4}};

unsigned charsetId(const std::string& name) {
  for (const auto& c : kCharsets)
    if (name == c.name) return c.id;
  throw Error("Conjunto de caracteres de conexão não suportado: " + name);
}

Handle<Firebird::IXpbBuilder> buildDpb(const ClientLibrary& lib, Status& st, const ConnectParams& p,
                                       const CreateOptions* create) {
  Handle<Firebird::IXpbBuilder> dpb(
      lib, lib.util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
  // File names are sent as UTF-8, and a password or role only when one is given.
  dpb->insertTag(&st, isc_dpb_utf8_filename);
  dpb->insertString(&st, isc_dpb_user_name, p.user.c_str());
  if (!p.password.empty()) dpb->insertString(&st, isc_dpb_password, p.password.c_str());
  if (!p.role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, p.role.c_str());
  dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.c_str());
  dpb->insertInt(&st, isc_dpb_connect_timeout, p.connectTimeoutSeconds);
  // Creating a database also sets dialect 3, a default character set equal to the connection's,
  // the page size and forced writes.
  if (create) {
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    dpb->insertString(&st, isc_dpb_set_db_charset, p.charset.c_str());
    dpb->insertInt(&st, isc_dpb_page_size, create->pageSize);
    dpb->insertInt(&st, isc_dpb_force_write, create->forcedWrites ? 1 : 0);
  }
  return dpb;
}

}  // namespace

// Looks a column up by alias, comparing case-insensitively over ASCII, with the first match
// winning. An unknown alias throws.
const Value& Row::operator[](std::string_view alias) const {
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) !=
          std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  for (std::size_t i = 0; i < values_.size(); ++i)
    if (same((*columns_)[i].alias, alias)) return values_[i];
  throw Error("Coluna não encontrada no resultado: " + std::string(alias));
}

Connection::Connection() : session_(std::make_shared<Session>()) {}

// Delegating to the default constructor sets up the session before attaching.
Connection::Connection(const std::string& libraryName, const ConnectParams& params) : Connection() {
  attach(libraryName, params, nullptr);
}

std::unique_ptr<Connection> Connection::create(const std::string& libraryName,
                                               const ConnectParams& params,
                                               const CreateOptions& options) {
  std::unique_ptr<Connection> conn(new Connection());
  conn->attach(libraryName, params, &options);
  return conn;
}

void Connection::attach(const std::string& libraryName, const ConnectParams& params,
                        const CreateOptions* create) {
  Session& s = *session_;
  // The character set is checked before the library loads, so an unsupported one fails first.
  s.charsetId = charsetId(params.charset);
  s.lib = ClientLibrary::load(libraryName);
  Status st(*s.lib);
  auto dpb = buildDpb(*s.lib, st, params, create);
  auto* provider = s.lib->provider();
  const char* path = params.database.c_str();
  // The attachment and database_ are stored only when the call returns, so a failed attach leaves
  // the connection unattached.
  s.attachment = {
      *s.lib,
      create ? provider->createDatabase(&st, path, dpb->getBufferLength(&st), dpb->getBuffer(&st))
             : provider->attachDatabase(&st, path, dpb->getBufferLength(&st), dpb->getBuffer(&st))};
  database_ = params.database;
}

Connection::~Connection() {
  // A destructor must not throw, so failures while closing are swallowed.
  try {
    close();
  } catch (const std::exception&) {
    // A connection already lost has nothing left to release.
  }
}

bool Connection::connected() const { return static_cast<bool>(session_->attachment); }

bool Connection::inTransaction() const { return session_->depth > 0; }

std::uint64_t Connection::statementsRun() const { return session_->statementsRun; }

// Statements and result sets still held elsewhere stay valid objects: their next call finds the
// attachment gone and throws.
void Connection::close() {
  dropCachedStatements();
  session_->close();
}

// cache_ maps SQL text to a position in recent_. A hit moves that entry to the front, and when the
// cache is full the back entry, the least recently used, is evicted. Each new statement is tracked
// by the session whether it is cached or not.
std::shared_ptr<Statement> Connection::cached(const std::string& sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) {
    recent_.splice(recent_.begin(), recent_, it->second);
    return *it->second;
  }
  std::shared_ptr<Statement> stmt(new Statement(session_, sql));
  session_->track(stmt);
  // DDL is never cached, so each DDL run prepares a fresh statement.
  if (stmt->isDdl()) return stmt;
  if (cache_.size() == kStatementCacheLimit) {
    cache_.erase(recent_.back()->sql());
    recent_.pop_back();
  }
  recent_.push_front(stmt);
  cache_.emplace(sql, recent_.begin());
  return stmt;
}

std::shared_ptr<Statement> Connection::prepare(const std::string& sql) {
  auto stmt = cached(sql);
  if (stmt->isDdl()) throw Error("Comandos de definição de dados não são preparados: use execute");
  return stmt;
}

void Connection::dropCachedStatements() {
  cache_.clear();
  recent_.clear();
}

const std::vector<std::string>& Connection::primaryKey(const std::string& table) {
  // Keys are cached by the exact table string and ordered by field position, so a multi-column key
  // keeps its order. The cache is cleared whenever DDL runs through execute.
  if (auto it = primaryKeys_.find(table); it != primaryKeys_.end()) return it->second;
  std::vector<std::string> columns;
  for (ResultSet rs =
           query("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                 "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                 "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                 "ORDER BY S.RDB$FIELD_POSITION",
                 {table});
       rs.next();)
    columns.push_back(rs[0].asText());
  return primaryKeys_.emplace(table, std::move(columns)).first->second;
}

ExecResult Connection::execute(const std::string& sql, const Params& params) {
  auto stmt = cached(sql);
  if (stmt->isDdl()) {
    // Our own prepared statements keep their tables in use: a DROP would be refused.
    dropCachedStatements();
    primaryKeys_.clear();
    // Marks the session when DDL runs inside an open transaction.
    if (session_->depth > 0) session_->ddlInTransaction = true;
  }
  return stmt->execute(params);
}

ResultSet Connection::query(const std::string& sql, const Params& params) {
  auto stmt = cached(sql);
  // A cached statement with its cursor still open cannot be reopened, so the same SQL run again in
  // a nested loop gets its own tracked, uncached statement.
  if (stmt->cursorOpen_) {
    stmt.reset(new Statement(session_, sql));
    session_->track(stmt);
  }
  return stmt->open(params);
}

std::optional<Row> Connection::queryOne(const std::string& sql, const Params& params) {
  ResultSet rs = query(sql, params);
  // Only the first row is returned, and any further rows are left unread.
  if (!rs.next()) return std::nullopt;
  return rs.row();
}

}  // namespace incorpora::db
