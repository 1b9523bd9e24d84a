#include "platform/db/connection.h"

#include <memory>

#include "platform/db/client_library.h"
#include "platform/text/cp1252.h"

namespace incorpora::db {
namespace {

struct Charset {
  const char* name;
  unsigned id;
};
constexpr Charset kCharsets[] = {{"NONE", 0}, {"WIN1252", 53}, {"UTF8", 4}};

unsigned charsetId(const std::string& name) {
  for (const auto& c : kCharsets)
    if (name == c.name) return c.id;
  throw Error("Conjunto de caracteres de conexão não suportado: " + name);
}

struct DisposeXpb {
  void operator()(Firebird::IXpbBuilder* b) const { b->dispose(); }
};
using XpbPtr = std::unique_ptr<Firebird::IXpbBuilder, DisposeXpb>;

XpbPtr buildDpb(const ClientLibrary& lib, Status& st, const ConnectParams& p,
                const CreateOptions* create) {
  XpbPtr dpb(lib.util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
  dpb->insertTag(&st, isc_dpb_utf8_filename);
  dpb->insertString(&st, isc_dpb_user_name, p.user.c_str());
  if (!p.password.empty()) dpb->insertString(&st, isc_dpb_password, p.password.c_str());
  if (!p.role.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, p.role.c_str());
  dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.c_str());
  dpb->insertInt(&st, isc_dpb_connect_timeout, p.connectTimeoutSeconds);
  if (create) {
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    dpb->insertString(&st, isc_dpb_set_db_charset, p.charset.c_str());
    dpb->insertInt(&st, isc_dpb_page_size, create->pageSize);
    dpb->insertInt(&st, isc_dpb_force_write, create->forcedWrites ? 1 : 0);
  }
  return dpb;
}

}  // namespace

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

Connection::Connection(const std::string& libraryName, const ConnectParams& params) {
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
  charsetId_ = charsetId(params.charset);
  lib_ = ClientLibrary::load(libraryName);
  Status st(*lib_);
  XpbPtr dpb = buildDpb(*lib_, st, params, create);
  auto* provider = lib_->provider();
  const char* path = params.database.c_str();
  attachment_ =
      create ? provider->createDatabase(&st, path, dpb->getBufferLength(&st), dpb->getBuffer(&st))
             : provider->attachDatabase(&st, path, dpb->getBufferLength(&st), dpb->getBuffer(&st));
  database_ = params.database;
}

Connection::~Connection() {
  try {
    close();
  } catch (const std::exception&) {
    // A connection already lost has nothing left to release.
  }
}

void Connection::close() {
  if (!attachment_) return;
  cache_.clear();
  if (transaction_) {
    Status st(*lib_);
    try {
      transaction_->rollback(&st);
    } catch (const Error&) {
      transaction_->release();
    }
    transaction_ = nullptr;
  }
  Firebird::IAttachment* att = attachment_;
  attachment_ = nullptr;
  Status st(*lib_);
  try {
    att->detach(&st);
  } catch (const Error&) {
    att->release();
    throw;
  }
}

Firebird::ITransaction* Connection::beginTransaction(bool readOnly, LockWait lockWait) {
  if (!attachment_) throw Error("A conexão com a base de dados não está aberta");
  const unsigned char tpb[] = {
      isc_tpb_version3, static_cast<unsigned char>(readOnly ? isc_tpb_read : isc_tpb_write),
      isc_tpb_read_committed, isc_tpb_rec_version,
      static_cast<unsigned char>(lockWait == LockWait::Wait ? isc_tpb_wait : isc_tpb_nowait)};
  Status st(*lib_);
  return attachment_->startTransaction(&st, sizeof tpb, tpb);
}

void Connection::startTransaction(LockWait lockWait) {
  if (transaction_) throw Error("Já existe uma transação ativa nesta conexão");
  transaction_ = beginTransaction(false, lockWait);
}

void Connection::commit() {
  if (!transaction_) throw Error("Não há transação ativa para confirmar");
  Status st(*lib_);
  transaction_->commit(&st);  // on failure the transaction stays active for a rollback
  transaction_ = nullptr;
  if (ddlInTransaction_) dropCachedStatements();
  ddlInTransaction_ = false;
}

void Connection::rollback() {
  if (!transaction_) return;
  Firebird::ITransaction* tx = transaction_;
  transaction_ = nullptr;
  ddlInTransaction_ = false;
  Status st(*lib_);
  try {
    tx->rollback(&st);
  } catch (const Error&) {
    tx->release();
    throw;
  }
}

std::shared_ptr<Statement> Connection::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second;
  std::shared_ptr<Statement> stmt(new Statement(*this, sql));
  if (!stmt->isDdl()) cache_.emplace(sql, stmt);
  return stmt;
}

Statement& Connection::prepare(const std::string& sql) {
  auto stmt = cached(sql);
  if (stmt->isDdl()) throw Error("Comandos de definição de dados não são preparados: use execute");
  return *stmt;
}

void Connection::dropCachedStatements() { cache_.clear(); }

ExecResult Connection::execute(const std::string& sql, const Params& params) {
  auto stmt = cached(sql);
  if (stmt->isDdl()) {
    // Our own prepared statements keep their tables in use: a DROP would be refused.
    dropCachedStatements();
    if (transaction_) ddlInTransaction_ = true;
  }
  return stmt->execute(params);
}

ResultSet Connection::query(const std::string& sql, const Params& params) {
  auto stmt = cached(sql);
  if (stmt->cursorOpen_) stmt.reset(new Statement(*this, sql));
  return stmt->open(params);
}

std::optional<Row> Connection::queryOne(const std::string& sql, const Params& params) {
  ResultSet rs = query(sql, params);
  if (!rs.next()) return std::nullopt;
  return rs.row();
}

std::string Connection::toDatabase(std::string_view utf8) const {
  return charsetId_ == 4 ? std::string(utf8) : text::utf8ToCp1252(utf8);
}

std::string Connection::fromDatabase(std::string_view bytes) const {
  return charsetId_ == 4 ? std::string(bytes) : text::cp1252ToUtf8(bytes);
}

}  // namespace incorpora::db
