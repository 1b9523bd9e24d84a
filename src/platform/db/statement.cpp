/*
 * Prepares one SQL text on a session and runs it, translating between the program's Value rows and
 * the byte messages the Firebird OO API reads and writes. The constructor prepares the text and
 * records each parameter's type and scale, and describeOutput fixes the output layout, widening
 * the types the program cannot read directly. Each execute or open packs the parameters into a
 * buffer, runs in the session's transaction or a short one of its own, and unpacks rows column by
 * column. The parameter metadata is rebuilt only when the slot layout changes. Blobs are written
 * and read in the same transaction as the statement.
 */
#include <algorithm>
#include <cstring>

#include "platform/db/client_library.h"
#include "platform/db/connection.h"
#include "platform/db/session.h"
#include "platform/db/statement_counts.h"

namespace incorpora::db {
namespace {

constexpr unsigned kTextSubType = 1;

// Firebird marks a nullable column by setting the low bit of its type; clearing that bit lets one
// case cover both, so a nullable and a non-nullable column of the same kind compare equal.
unsigned baseType(unsigned t) { return t & ~1u; }

// The type a column is fetched as: what the program can read without loss.
unsigned fetchType(unsigned type) {
  switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_DOUBLE:
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_BLOB:
      return type;
    // Single and D_FLOAT precision widen to double, which holds every such value exactly.
    case SQL_FLOAT:
    case SQL_D_FLOAT:
      return SQL_DOUBLE;
    default:
      return SQL_VARYING;  // TIME, BOOLEAN, NULL and the rest read as text
  }
}

// Integer storage with a nonzero scale is a NUMERIC/DECIMAL column, so the same SQL_LONG yields
// Integer at scale 0 and Numeric at scale 2.
ColumnType columnType(unsigned type, int scale) {
  switch (type) {
    case SQL_SHORT:
      return scale ? ColumnType::Numeric : ColumnType::SmallInt;
    case SQL_LONG:
      return scale ? ColumnType::Numeric : ColumnType::Integer;
    case SQL_INT64:
      return scale ? ColumnType::Numeric : ColumnType::BigInt;
    case SQL_DOUBLE:
      return ColumnType::Double;
    case SQL_TEXT:
      return ColumnType::FixedText;
    case SQL_TYPE_DATE:
      return ColumnType::Date;
    case SQL_TIMESTAMP:
      return ColumnType::Timestamp;
    case SQL_BLOB:
      return ColumnType::Blob;
    default:
      return ColumnType::Text;
  }
}

// memcpy reads and writes typed values at arbitrary message offsets without alignment or aliasing
// trouble.
template <typename T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Inside a catch block: the error under way, told with the statement it came from.
[[noreturn]] void rethrowWithSql(const std::string& sql) {
  try {
    // Rethrowing the active exception lets it be caught by type: an Error leaves with the SQL text
    // attached, and anything else propagates untouched.
    throw;
  } catch (Error& e) {
    e.addContext(sql);
    throw;
  }
}

// Rounds a text length up to a power of two starting at 32, so that nearby lengths share a slot
// layout and paramMetadata can reuse its cached metadata: 10 bytes give 32, and 100 give 128.
unsigned roundUpLength(std::size_t n) {
  unsigned len = 32;
  while (len < n) len *= 2;
  return len;
}

}  // namespace

// Layout of one parameter in the input message. Two slots compare equal exactly when the metadata
// built for them would be identical, which is what lets paramMetadata cache by value.
struct Statement::ParamSlot {
  unsigned type = SQL_VARYING;
  unsigned length = 1;
  int scale = 0;
  unsigned subType = 0;
  bool operator==(const ParamSlot&) const = default;
};

Statement::Statement(std::shared_ptr<Session> session, std::string sql)
    : session_(std::move(session)), sql_(std::move(sql)) {
  try {
    Session& s = *session_;
    Firebird::IAttachment* att = s.attached();
    Status st(*s.lib);
    Handle<Firebird::ITransaction> temp;
    // Prepare needs a transaction; when none is open on the session, a read-only one is begun just
    // for the prepare and committed once it returns.
    if (!s.transaction) temp = s.begin(true);
    stmt_ = {*s.lib, att->prepare(&st, temp ? temp.get() : s.transaction.get(), 0,
                                  s.toDatabase(sql_).c_str(), SQL_DIALECT_V6,
                                  Firebird::IStatement::PREPARE_PREFETCH_METADATA)};
    if (temp) {
      temp->commit(&st);
      temp.disposed();
    }
    statementType_ = stmt_->getType(&st);
    hasCursor_ = stmt_->getFlags(&st) & Firebird::IStatement::FLAG_HAS_CURSOR;
    Handle<Firebird::IMessageMetadata> in(*s.lib, stmt_->getInputMetadata(&st));
    for (unsigned i = 0, n = in->getCount(&st); i < n; ++i) {
      unsigned t = baseType(in->getType(&st, i));
      // Non-text blob parameters are recorded as SQL_BLOB + 1, an odd code that baseType never
      // produces. This lets packParams tell binary blobs from text blobs (sub type 1) without
      // keeping the sub type.
      paramTypes_.push_back(t == SQL_BLOB && in->getSubType(&st, i) != kTextSubType ? SQL_BLOB + 1
                                                                                    : t);
      // Firebird scales are negative counts of decimal places; they are kept positive here, so
      // NUMERIC(15,2) records 2.
      paramScales_.push_back(-in->getScale(&st, i));
    }
    describeOutput();
  } catch (...) {
    rethrowWithSql(sql_);
  }
}

// Builds the output message layout from the prepared statement's metadata, replacing each column
// type that fetchType widens. It then records per-column offsets and the column descriptions that
// all rows will share.
void Statement::describeOutput() {
  const Session& s = *session_;
  Status st(*s.lib);
  Handle<Firebird::IMessageMetadata> out(*s.lib, stmt_->getOutputMetadata(&st));
  unsigned n = out->getCount(&st);
  auto columns = std::make_shared<std::vector<Column>>();
  Handle<Firebird::IMetadataBuilder> builder(*s.lib, out->getBuilder(&st));
  for (unsigned i = 0; i < n; ++i) {
    unsigned type = baseType(out->getType(&st, i));
    unsigned fetch = fetchType(type);
    if (fetch != type) {
      builder->setType(&st, i, fetch);
      // Columns read as text get a 64-byte VARYING in the connection character set, and widened
      // floats get a double's size; the scale is reset because neither target carries one.
      if (fetch == SQL_VARYING) {
        builder->setLength(&st, i, 64);
        builder->setCharSet(&st, i, s.charsetId);
      } else {
        builder->setLength(&st, i, sizeof(double));
      }
      builder->setScale(&st, i, 0);
    }
    Column c;
    c.name = s.fromDatabase(out->getField(&st, i));
    c.alias = s.fromDatabase(out->getAlias(&st, i));
    c.relation = s.fromDatabase(out->getRelation(&st, i));
    // Name, scale and nullability come from the original metadata, while the type comes from what
    // is actually fetched, so a TIME column is described as Text.
    c.scale = -out->getScale(&st, i);
    c.type = columnType(fetch, c.scale);
    c.nullable = out->isNullable(&st, i);
    c.textBlob = type == SQL_BLOB && out->getSubType(&st, i) == kTextSubType;
    // For text columns under character set id 4, the byte length is divided by four to give a
    // length in characters: a 40-byte column reports 10.
    unsigned bytesPerChar = s.charsetId == 4 && (fetch == SQL_TEXT || fetch == SQL_VARYING) ? 4 : 1;
    c.length = static_cast<int>(out->getLength(&st, i) / bytesPerChar);
    columns->push_back(std::move(c));
  }
  // Offsets and lengths must come from the built metadata, not the original, because widened
  // columns change the layout.
  outMeta_ = {*s.lib, builder->getMetadata(&st)};
  for (unsigned i = 0; i < n; ++i)
    outFields_.push_back({baseType(outMeta_->getType(&st, i)), outMeta_->getOffset(&st, i),
                          outMeta_->getNullOffset(&st, i), outMeta_->getLength(&st, i),
                          -outMeta_->getScale(&st, i)});
  outLength_ = outMeta_->getMessageLength(&st);
  // Rows keep a shared pointer to this vector, so it is filled completely before being published.
  columns_ = std::move(columns);
}

Statement::~Statement() = default;

bool Statement::isDdl() const { return statementType_ == isc_info_sql_stmt_ddl; }

Firebird::IMessageMetadata* Statement::paramMetadata(const std::vector<ParamSlot>& slots) {
  // Rebuilding the metadata costs calls into the client library; when the slot layout matches the
  // last call, the cached metadata, offsets and paramLength_ are still valid.
  if (lastParamMeta_ && slots == lastSlots_) return lastParamMeta_.get();
  const Session& s = *session_;
  Status st(*s.lib);
  Handle<Firebird::IMetadataBuilder> builder(
      *s.lib, s.lib->master()->getMetadataBuilder(&st, static_cast<unsigned>(slots.size())));
  for (unsigned i = 0; i < slots.size(); ++i) {
    // The + 1 sets the low bit that marks the parameter nullable, so a null indicator of -1 is
    // honoured for every slot type.
    builder->setType(&st, i, slots[i].type + 1);
    builder->setLength(&st, i, slots[i].length);
    builder->setScale(&st, i, slots[i].scale);
    builder->setSubType(&st, i, slots[i].subType);
    // Text and blob slots are declared in the connection character set, matching what toDatabase
    // produced.
    if (slots[i].type == SQL_VARYING || slots[i].type == SQL_BLOB)
      builder->setCharSet(&st, i, s.charsetId);
  }
  Handle<Firebird::IMessageMetadata> meta(*s.lib, builder->getMetadata(&st));
  std::vector<std::pair<unsigned, unsigned>> offsets;
  for (unsigned i = 0; i < slots.size(); ++i)
    offsets.emplace_back(meta->getOffset(&st, i), meta->getNullOffset(&st, i));
  paramLength_ = meta->getMessageLength(&st);
  paramOffsets_ = std::move(offsets);
  lastParamMeta_ = std::move(meta);
  lastSlots_ = slots;
  return lastParamMeta_.get();
}

// Creates a blob in the given transaction and writes the bytes in segments of at most 32768 bytes,
// so 70000 bytes go as 32768, 32768 and 4464. It then stores the new blob id at the parameter's
// place in the message; an empty string writes no segment and yields an empty blob.
void Statement::putBlob(unsigned char* at, const std::string& bytes, Firebird::ITransaction* tx) {
  const Session& s = *session_;
  Status st(*s.lib);
  ISC_QUAD id{};
  Handle<Firebird::IBlob> blob(*s.lib, s.attached()->createBlob(&st, tx, &id, 0, nullptr));
  for (std::size_t from = 0; from < bytes.size(); from += 32768) {
    auto len = static_cast<unsigned>(std::min<std::size_t>(32768, bytes.size() - from));
    blob->putSegment(&st, len, bytes.data() + from);
  }
  blob->close(&st);
  blob.disposed();
  store(at, id);
}

// Opens the blob whose id sits at the given place and appends segments until getSegment reports
// anything other than a full or partial segment, which includes the end of the data.
std::string Statement::readBlob(const unsigned char* at, Firebird::ITransaction* tx) const {
  const Session& s = *session_;
  Status st(*s.lib);
  ISC_QUAD id = load<ISC_QUAD>(at);
  Handle<Firebird::IBlob> blob(*s.lib, s.attached()->openBlob(&st, tx, &id, 0, nullptr));
  std::string bytes;
  char chunk[32768];
  for (;;) {
    unsigned got = 0;
    int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
    if (r != Firebird::IStatus::RESULT_OK && r != Firebird::IStatus::RESULT_SEGMENT) break;
    bytes.append(chunk, got);
  }
  blob->close(&st);
  blob.disposed();
  return bytes;
}

// A NUMERIC parameter takes the column's own scale, so that no digit the column keeps is lost
// on the way; elsewhere the value keeps its own and Firebird converts it.
int Statement::decimalScale(std::size_t i, const Decimal& value) const {
  bool integral =
      paramTypes_[i] == SQL_SHORT || paramTypes_[i] == SQL_LONG || paramTypes_[i] == SQL_INT64;
  // A NUMERIC(15,2) parameter with the value 1.5 gives scale 2, so scaledUnits sends 150; for a
  // DOUBLE PRECISION parameter the value keeps its own scale 1 and 15 is sent.
  return integral && paramScales_[i] > 0 ? paramScales_[i] : value.scale;
}

std::int64_t Statement::scaledUnits(std::size_t i, const Decimal& value, int scale) const {
  // rescaled yields nothing when the value does not fit at that scale; that becomes a Conversion
  // error naming the parameter's 1-based position.
  if (auto fitted = value.rescaled(scale)) return fitted->units;
  throw Error("Valor " + value.toString() + " fora da faixa do parâmetro " + std::to_string(i + 1) +
                  ": " + sql_,
              ErrorKind::Conversion);
}

// Works in two passes: the first picks a slot for each value and converts its text once, and the
// second fills a buffer laid out by the metadata for those slots. A parameter count that differs
// from the prepared statement throws before anything is written.
std::vector<unsigned char> Statement::packParams(const Params& params, Firebird::ITransaction* tx) {
  if (params.size() != paramTypes_.size())
    throw Error("O comando espera " + std::to_string(paramTypes_.size()) +
                " parâmetro(s) e recebeu " + std::to_string(params.size()) + ": " + sql_);
  std::vector<ParamSlot> slots(params.size());
  std::vector<std::string> texts(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    ParamSlot& s = slots[i];
    // Blob parameters keep their blob layout whatever the value's kind; text blobs are converted
    // to the connection character set, while binary ones pass their bytes as they are.
    if (paramTypes_[i] == SQL_BLOB || paramTypes_[i] == SQL_BLOB + 1) {
      s = {SQL_BLOB, sizeof(ISC_QUAD), 0, paramTypes_[i] == SQL_BLOB ? kTextSubType : 0};
      if (!v.isNull())
        texts[i] = paramTypes_[i] == SQL_BLOB ? session_->toDatabase(v.asText()) : v.asText();
      continue;
    }
    switch (v.kind()) {
      case Value::Kind::Null:
        // A null gets a one-byte VARYING, of which only the null indicator is read.
        s = {SQL_VARYING, 1, 0, 0};
        break;
      case Value::Kind::Integer:
        s = {SQL_INT64, 8, 0, 0};
        break;
      case Value::Kind::Decimal:
        // The slot scale is negated back to Firebird's sign.
        s = {SQL_INT64, 8, -decimalScale(i, v.asDecimal()), 0};
        break;
      case Value::Kind::Double:
        s = {SQL_DOUBLE, 8, 0, 0};
        break;
      case Value::Kind::Text:
        texts[i] = session_->toDatabase(v.asText());
        // The limit applies to the byte length after conversion, so a character taking several
        // bytes counts more than once.
        if (texts[i].size() > 32765)
          throw Error("Texto longo demais para um parâmetro: " + sql_, ErrorKind::Conversion);
        s = {SQL_VARYING, roundUpLength(texts[i].size()), 0, 0};
        break;
      case Value::Kind::Date:
        s = {SQL_TYPE_DATE, 4, 0, 0};
        break;
      case Value::Kind::Timestamp:
        s = {SQL_TIMESTAMP, 8, 0, 0};
        break;
    }
  }
  paramMetadata(slots);
  std::vector<unsigned char> buf(paramLength_);
  for (unsigned i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    unsigned char* p = buf.data() + paramOffsets_[i].first;
    // Every slot is nullable, so each indicator is written: -1 for null and 0 otherwise, and a
    // null leaves its data bytes zero.
    store<short>(buf.data() + paramOffsets_[i].second, v.isNull() ? -1 : 0);
    if (v.isNull()) continue;
    switch (slots[i].type) {
      case SQL_BLOB:
        // putBlob writes the blob now, in tx, and leaves only its id in the message.
        putBlob(p, texts[i], tx);
        break;
      case SQL_INT64:
        store<std::int64_t>(
            p, slots[i].scale ? scaledUnits(i, v.asDecimal(), -slots[i].scale) : v.asInt());
        break;
      case SQL_DOUBLE:
        store<double>(p, v.asDouble());
        break;
      case SQL_VARYING:
        // VARYING data is a two-byte length followed by the bytes; the slot was sized by
        // roundUpLength, so they fit.
        store<unsigned short>(p, static_cast<unsigned short>(texts[i].size()));
        std::memcpy(p + 2, texts[i].data(), texts[i].size());
        break;
      case SQL_TYPE_DATE:
        store<ISC_DATE>(p, v.asDate().dayNumber());
        break;
      case SQL_TIMESTAMP: {
        auto t = v.asTimestamp();
        ISC_TIMESTAMP ts{
            t.date.dayNumber(),
            static_cast<ISC_TIME>(((t.hour * 60 + t.minute) * 60 + t.second) * 10000 + t.fraction)};
        store(p, ts);
        break;
      }
    }
  }
  return buf;
}

Row Statement::unpackRow(const unsigned char* buf, Firebird::ITransaction* tx) const {
  std::vector<Value> values;
  values.reserve(columns_->size());
  // Reads each column at the offsets describeOutput recorded; a nonzero null indicator yields a
  // Null value and skips the data bytes.
  for (unsigned i = 0; i < outFields_.size(); ++i) {
    const OutputField& f = outFields_[i];
    if (load<short>(buf + f.nullOffset)) {
      values.emplace_back();
      continue;
    }
    const unsigned char* p = buf + f.offset;
    // A scaled integer becomes a Decimal with that scale, so 12345 in a column of scale 2 reads as
    // 123.45.
    auto integral = [&](std::int64_t n) { return f.scale ? Value(Decimal{n, f.scale}) : Value(n); };
    switch (f.type) {
      case SQL_SHORT:
        values.push_back(integral(load<std::int16_t>(p)));
        break;
      case SQL_LONG:
        values.push_back(integral(load<std::int32_t>(p)));
        break;
      case SQL_INT64:
        values.push_back(integral(load<std::int64_t>(p)));
        break;
      case SQL_DOUBLE:
        values.emplace_back(load<double>(p));
        break;
      case SQL_TEXT:
        // CHAR columns keep their whole fixed length, trailing padding included.
        values.emplace_back(
            session_->fromDatabase(std::string_view(reinterpret_cast<const char*>(p), f.length)));
        break;
      case SQL_VARYING:
        values.emplace_back(session_->fromDatabase(
            std::string_view(reinterpret_cast<const char*>(p + 2), load<unsigned short>(p))));
        break;
      case SQL_TYPE_DATE:
        values.emplace_back(text::Date::fromDayNumber(load<ISC_DATE>(p)));
        break;
      case SQL_TIMESTAMP: {
        auto ts = load<ISC_TIMESTAMP>(p);
        text::Timestamp t{text::Date::fromDayNumber(ts.timestamp_date)};
        // Splits the 1/10000 s count back into its fields: 471302500 gives fraction 2500, then
        // 47130 seconds, which is 30 s, 5 min and 13 h.
        unsigned rest = ts.timestamp_time;
        t.fraction = rest % 10000;
        rest /= 10000;
        t.second = rest % 60;
        t.minute = rest / 60 % 60;
        t.hour = rest / 3600;
        values.emplace_back(t);
        break;
      }
      case SQL_BLOB: {
        std::string bytes = readBlob(p, tx);
        // Only text blobs go through the character-set conversion; binary blobs come back as raw
        // bytes in a Text value.
        values.emplace_back((*columns_)[i].textBlob ? session_->fromDatabase(bytes) : bytes);
        break;
      }
    }
  }
  return Row(columns_, std::move(values));
}

// Uses the session's open transaction when there is one; otherwise it begins a read-write
// transaction into own, which the caller commits or hands over.
Firebird::ITransaction* Statement::transactionFor(Handle<Firebird::ITransaction>& own) const {
  if (session_->transaction) return session_->transaction.get();
  own = session_->begin(false);
  return own.get();
}

ExecResult Statement::execute(const Params& params) {
  // A statement that yields a cursor runs through open and returns only its first row.
  if (hasCursor_) {
    ResultSet rs = open(params);
    ExecResult r;
    if (rs.next()) r.returned = rs.row();
    return r;
  }
  try {
    Status st(*session_->lib);
    // Both counters are raised before running, so failed executions are tallied too.
    ++session_->statementsRun;
    statement_counts::add(sql_);
    Handle<Firebird::ITransaction> own;
    Firebird::ITransaction* tx = transactionFor(own);
    std::vector<unsigned char> in = packParams(params, tx);
    std::vector<unsigned char> out(outLength_);
    // The input and output messages are passed only when there are parameters or columns;
    // otherwise null pointers are passed.
    stmt_->execute(&st, tx, !params.empty() ? lastParamMeta_.get() : nullptr,
                   in.empty() ? nullptr : in.data(), columns_->empty() ? nullptr : outMeta_.get(),
                   columns_->empty() ? nullptr : out.data());
    ExecResult result;
    result.rowsAffected = static_cast<std::int64_t>(stmt_->getAffectedRecords(&st));
    statement_counts::addRows(sql_, result.rowsAffected);
    if (!columns_->empty()) result.returned = unpackRow(out.data(), tx);
    // A transaction begun here commits only after the row is unpacked, because reading a returned
    // blob needs it.
    if (own) {
      own->commit(&st);
      own.disposed();
    }
    return result;
  } catch (...) {
    rethrowWithSql(sql_);
  }
}

// Opens a cursor for the returned ResultSet to read. A transaction begun here moves into the
// OpenCursor so that it lives as long as the cursor, and the session tracks the cursor so closing
// can end it first. shared_from_this requires the Statement to be owned by a shared_ptr.
ResultSet Statement::open(const Params& params) {
  try {
    Status st(*session_->lib);
    ++session_->statementsRun;
    statement_counts::add(sql_);
    Handle<Firebird::ITransaction> own;
    Firebird::ITransaction* tx = transactionFor(own);
    std::vector<unsigned char> in = packParams(params, tx);
    auto open = std::make_shared<OpenCursor>();
    open->cursor = {*session_->lib,
                    stmt_->openCursor(&st, tx, params.empty() ? nullptr : lastParamMeta_.get(),
                                      in.empty() ? nullptr : in.data(), outMeta_.get(), 0)};
    open->ownTx = std::move(own);
    session_->track(open);
    cursorOpen_ = true;
    return ResultSet(shared_from_this(), std::move(open));
  } catch (...) {
    rethrowWithSql(sql_);
  }
}

}  // namespace incorpora::db
