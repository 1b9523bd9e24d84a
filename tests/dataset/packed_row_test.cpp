/*
 * Checks that PackedRow gives back each value it was built from, with the same kind and scale, for
 * integers at every byte-width boundary, decimals, doubles, texts, dates and timestamps, with
 * nulls in between. It also checks that a default-constructed row differs from a row built with no
 * fields. The last test checks that Dataset::visibleCopy takes only the filtered and ordered rows,
 * and that edits to the copy do not reach the source.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "dataset_builder.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/packed_row.h"

namespace incorpora::testing {
namespace {

using dataset::FieldType;
using dataset::PackedRow;
using db::Decimal;
using db::Value;

// Every kind at the edges of its packed sizes: integers around each byte boundary, texts around
// the length kept in the tag, values beside nulls.
std::vector<Value> everyKind() {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  std::vector<Value> row{Value(), 0, 1, -1, 127, 128, -128, -129, 32767, -32769};
  // For 24 to 56 bits in steps of 8, edge is 2^(bits-1); at 24 bits this adds 8388607, 8388608,
  // -8388608 and -8388609, the last value in range and the first out of range for each sign.
  for (int bits = 24; bits < 64; bits += 8) {
    std::int64_t edge = std::int64_t{1} << (bits - 1);
    for (std::int64_t v : {edge - 1, edge, -edge, -edge - 1}) row.emplace_back(v);
  }
  row.insert(row.end(),
             {Value(static_cast<long long>(kMin)), Value(static_cast<long long>(kMax)),
              Value(Decimal{0, 2}), Value(Decimal{1050, 2}), Value(Decimal{-1, 18}),
              Value(Decimal{kMin, 4}), Value(Decimal{kMax, 0}), Value(), Value(0.1),
              Value(-2.5e300), Value(""), Value("C\xC3\x82MARA"), Value(std::string(30, 'x')),
              Value(std::string(31, 'y')), Value(std::string("a\0b", 3)),
              Value(std::string(70000, 'z')), Value(text::Date{2018, 12, 31}),
              Value(text::Timestamp{{2018, 2, 28}, 23, 59, 58, 9990}), Value()});
  return row;
}

TEST(PackedRow, GivesBackEveryValueExactlyWithItsKindAndScale) {
  const std::vector<Value> row = everyKind();
  PackedRow packed(row);
  ASSERT_EQ(packed.size(), static_cast<int>(row.size()));
  EXPECT_EQ(packed.values(), row);
  for (int i = 0; i < packed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(packed.value(i), row[i]);
    EXPECT_EQ(packed.value(i).kind(), row[i].kind());
    EXPECT_EQ(packed.isNull(i), row[i].isNull());
  }
  // 1.50 and 1.5 are different representations and stay so.
  EXPECT_EQ(PackedRow({Value(Decimal{150, 2})}).value(0).asText(), "1.50");
}

TEST(PackedRow, AnEmptyRowAndAFieldBeyondTheRow) {
  EXPECT_TRUE(PackedRow().empty());
  EXPECT_TRUE(PackedRow().values().empty());
  PackedRow none(std::vector<Value>{});
  // empty() is true for a default-constructed row but false for one built from an empty list,
  // whose size() is still 0.
  EXPECT_FALSE(none.empty());
  EXPECT_EQ(none.size(), 0);
  PackedRow two({Value(1), Value()});
  // Indexes outside 0..size()-1 throw in both directions.
  EXPECT_THROW(two.value(2), dataset::DatasetError);
  EXPECT_THROW(two.isNull(-1), dataset::DatasetError);
}

TEST(DatasetCopy, VisibleCopySharesNothingAnEditCanReach) {
  auto source = makeDataset({field("ID", FieldType::Integer), field("NOME", FieldType::String, 30)},
                            {{1, "Ana"}, {2, "Bia"}, {3, "Caio"}});
  source.setFilter("ID > 1");
  source.setFiltered(true);
  source.setIndexFieldNames("NOME");
  dataset::Dataset copy = source.visibleCopy();
  // The filter keeps IDs 2 and 3, and ordering by NOME puts Bia before Caio; the copy starts with
  // no pending changes.
  EXPECT_EQ(column(copy, "ID"), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(copy.changeCount(), 0);

  copy.first();
  copy.edit();
  copy.setValue("NOME", Value("Beatriz"));
  copy.post();
  copy.last();
  copy.remove();
  source.setFiltered(false);
  EXPECT_EQ(column(source, "NOME"), (std::vector<std::string>{"Ana", "Bia", "Caio"}));
  EXPECT_EQ(source.changeCount(), 0);
  EXPECT_EQ(column(copy, "NOME"), (std::vector<std::string>{"Beatriz"}));
  // The copy keeps its own change log, which still holds Bia as the original image of the row
  // edited to Beatriz.
  EXPECT_EQ(copy.changeLog().original(copy.changeLog().natural().front())[1], Value("Bia"));
}

}  // namespace
}  // namespace incorpora::testing
