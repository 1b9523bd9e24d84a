/*
 * Encodes a vector of db values into one shared, immutable byte block and decodes them back. The
 * block starts with a 32-bit value count. Each cell follows as a tag byte, whose low three bits
 * hold the kind and upper bits a count, plus its payload. packedSize, pack and cellSize must agree
 * byte for byte: the constructor sizes the block with packedSize before pack writes it, and cell()
 * walks cells with cellSize to reach a field. Reading field i therefore walks the i cells before
 * it.
 */
#include "platform/dataset/packed_row.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dataset/errors.h"

namespace incorpora::dataset {
namespace {

using Kind = db::Value::Kind;
using Byte = unsigned char;

// A tag holds the value's kind and a small count: the bytes of an integer, the length of a text
// (kLongText: a 32-bit length follows).
constexpr int kKindBits = 3;
// Five bits remain above the kind bits, so 31 is the largest count a tag holds. Texts of 0 to 30
// bytes store their length in the tag; longer ones store this marker and a 32-bit length.
constexpr int kLongText = 31;
// The block's leading count of values.
constexpr std::size_t kHeader = sizeof(std::uint32_t);

// count must be at most kLongText for the shift to fit in a byte; integer counts reach only 8.
Byte tag(Kind kind, int count) {
  return static_cast<Byte>(static_cast<int>(kind) | (count << kKindBits));
}
// Relies on every Kind value fitting in the low three bits.
Kind kindOf(Byte tag) { return static_cast<Kind>(tag & ((1 << kKindBits) - 1)); }
int countOf(Byte tag) { return tag >> kKindBits; }

// The fewest little-endian bytes that give `v` back by sign extension.
int integerBytes(std::int64_t v) {
  // Zero takes no payload bytes; readInteger with n=0 gives it back as 0.
  if (v == 0) return 0;
  for (int n = 1; n < 8; ++n) {
    // n bytes hold the signed range [-2^(8n-1), 2^(8n-1)): 127 and -128 take one byte, while 128
    // needs two (0x80, 0x00).
    std::int64_t limit = std::int64_t{1} << (8 * n - 1);
    if (v >= -limit && v < limit) return n;
  }
  return 8;
}

std::int64_t readInteger(const Byte* p, int n) {
  std::uint64_t u = 0;
  for (int i = 0; i < n; ++i) u |= std::uint64_t{p[i]} << (8 * i);
  // Fills the upper bits when the top stored byte is negative, so the single byte 0xFF reads as
  // -1. At n=8 all bits are present, and shifting by 64 is avoided.
  if (n > 0 && n < 8 && (p[n - 1] & 0x80)) u |= ~std::uint64_t{0} << (8 * n);
  return static_cast<std::int64_t>(u);
}

Byte* writeInteger(Byte* p, std::int64_t v, int n) {
  auto u = static_cast<std::uint64_t>(v);
  // Little-endian low n bytes. The dropped high bytes are pure sign extension because integerBytes
  // chose n.
  for (int i = 0; i < n; ++i) *p++ = static_cast<Byte>(u >> (8 * i));
  return p;
}

template <class T>
T readRaw(const Byte* p) {
  T v;
  // memcpy because cells sit at arbitrary, unaligned offsets. Doubles, dates, timestamps and
  // lengths are stored in the machine's own layout.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
Byte* writeRaw(Byte* p, const T& v) {
  std::memcpy(p, &v, sizeof v);
  return p + sizeof v;
}

// The bytes of the value at `p`, its tag included.
std::size_t cellSize(const Byte* p) {
  int n = countOf(*p);
  switch (kindOf(*p)) {
    case Kind::Null:
      return 1;
    case Kind::Integer:
      return 1 + static_cast<std::size_t>(n);
    case Kind::Decimal:
      // Tag, one scale byte, then the trimmed units.
      return 2 + static_cast<std::size_t>(n);
    case Kind::Double:
      return 1 + sizeof(double);
    case Kind::Text:
      // Long text is the tag, a 4-byte length, then the bytes.
      return n < kLongText ? 1 + static_cast<std::size_t>(n)
                           : 1 + sizeof(std::uint32_t) + readRaw<std::uint32_t>(p + 1);
    case Kind::Date:
      return 1 + sizeof(text::Date);
    case Kind::Timestamp:
      return 1 + sizeof(text::Timestamp);
  }
  return 1;
}

std::size_t packedSize(const db::Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      return 1;
    case Kind::Integer:
      return 1 + static_cast<std::size_t>(integerBytes(v.asInt()));
    case Kind::Decimal:
      return 2 + static_cast<std::size_t>(integerBytes(v.asDecimal().units));
    case Kind::Double:
      return 1 + sizeof(double);
    case Kind::Text: {
      std::size_t length = v.asText().size();
      // A 30-byte text takes 31 bytes; a 31-byte one takes 1 + 4 + 31 = 36.
      return 1 + length + (length < kLongText ? 0 : sizeof(std::uint32_t));
    }
    case Kind::Date:
      return 1 + sizeof(text::Date);
    case Kind::Timestamp:
      return 1 + sizeof(text::Timestamp);
  }
  return 1;
}

// Writes exactly the bytes packedSize counted, into a buffer the caller already sized.
Byte* pack(Byte* p, const db::Value& v) {
  switch (v.kind()) {
    case Kind::Null:
      *p++ = tag(Kind::Null, 0);
      break;
    case Kind::Integer: {
      std::int64_t n = v.asInt();
      *p++ = tag(Kind::Integer, integerBytes(n));
      p = writeInteger(p, n, integerBytes(n));
      break;
    }
    case Kind::Decimal: {
      text::Decimal d = v.asDecimal();
      *p++ = tag(Kind::Decimal, integerBytes(d.units));
      *p++ = static_cast<Byte>(d.scale);
      p = writeInteger(p, d.units, integerBytes(d.units));
      break;
    }
    case Kind::Double:
      *p++ = tag(Kind::Double, 0);
      p = writeRaw(p, v.asDouble());
      break;
    case Kind::Text: {
      std::string s = v.asText();
      bool longText = s.size() >= kLongText;
      *p++ = tag(Kind::Text, longText ? kLongText : static_cast<int>(s.size()));
      if (longText) p = writeRaw(p, static_cast<std::uint32_t>(s.size()));
      std::memcpy(p, s.data(), s.size());
      p += s.size();
      break;
    }
    case Kind::Date:
      *p++ = tag(Kind::Date, 0);
      p = writeRaw(p, v.asDate());
      break;
    case Kind::Timestamp:
      *p++ = tag(Kind::Timestamp, 0);
      p = writeRaw(p, v.asTimestamp());
      break;
  }
  return p;
}

db::Value unpack(const Byte* p) {
  int n = countOf(*p);
  switch (kindOf(*p)) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return db::Value(static_cast<long long>(readInteger(p + 1, n)));
    case Kind::Decimal:
      // p[1] is the scale byte; the units start after it.
      return db::Value(text::Decimal{readInteger(p + 2, n), p[1]});
    case Kind::Double:
      return db::Value(readRaw<double>(p + 1));
    case Kind::Text: {
      if (n < kLongText) return db::Value(std::string(reinterpret_cast<const char*>(p + 1), n));
      auto length = readRaw<std::uint32_t>(p + 1);
      // The text starts after the tag and the 4-byte length.
      return db::Value(std::string(reinterpret_cast<const char*>(p + 5), length));
    }
    case Kind::Date:
      return db::Value(readRaw<text::Date>(p + 1));
    case Kind::Timestamp:
      return db::Value(readRaw<text::Timestamp>(p + 1));
  }
  return {};
}

}  // namespace

PackedRow::PackedRow(const std::vector<db::Value>& values) {
  // Two passes, one to size the block and one to fill it. An empty vector still yields a header
  // holding 0, so that row has size 0 but is not empty().
  std::size_t size = kHeader;
  for (const db::Value& v : values) size += packedSize(v);
  auto data = std::make_shared<Byte[]>(size);
  Byte* p = writeRaw(data.get(), static_cast<std::uint32_t>(values.size()));
  for (const db::Value& v : values) p = pack(p, v);
  // The block becomes const on assignment; copies of the row share it and never write to it.
  data_ = std::move(data);
}

int PackedRow::size() const {
  // A default-constructed row has no block and reports 0 values.
  return data_ ? static_cast<int>(readRaw<std::uint32_t>(data_.get())) : 0;
}

const unsigned char* PackedRow::cell(int field) const {
  if (field < 0 || field >= size()) throw DatasetError("campo fora do conjunto");
  const Byte* p = data_.get() + kHeader;
  // A linear walk from the first cell.
  for (int i = 0; i < field; ++i) p += cellSize(p);
  return p;
}

db::Value PackedRow::value(int field) const { return unpack(cell(field)); }

bool PackedRow::isNull(int field) const { return kindOf(*cell(field)) == Kind::Null; }

std::vector<db::Value> PackedRow::values() const {
  std::vector<db::Value> out;
  int count = size();
  out.reserve(static_cast<std::size_t>(count));
  // Also keeps the loop below off a row whose block is null.
  if (count == 0) return out;
  // One walk over all cells, instead of calling value(i) and rewalking for each field.
  for (const Byte* p = data_.get() + kHeader; count-- > 0; p += cellSize(p))
    out.push_back(unpack(p));
  return out;
}

}  // namespace incorpora::dataset
