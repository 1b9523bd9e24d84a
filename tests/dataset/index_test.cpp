/*
 * Checks how a dataset orders, searches and reads its rows: by a field list, by a named index that
 * may sort some fields descending, and together with a filter. Every test starts from the six rows
 * built by rows(), whose TAG column names each row, so that an expected order can be written as a
 * list of tags. The Locate cases start from the last row, so a failed search can be told apart
 * from one that moved; Lookup reads values without moving at all.
 */
#include <gtest/gtest.h>

#include "dataset_builder.h"
#include "platform/dataset/errors.h"

namespace incorpora::testing {
namespace {

using dataset::FieldType;
using db::Value;

// Builds an index definition; when descFields is not empty, it names the fields that sort
// descending, and the other fields ascend, as the MISTO case shows.
dataset::IndexDef index(const char* name, const char* fields, bool descending = false,
                        const char* descFields = "") {
  dataset::IndexDef def;
  def.name = name;
  def.fields = fields;
  def.descending = descending;
  def.descFields = descFields;
  return def;
}

dataset::Dataset rows() {
  // MES repeats (three 1s, two 2s), so ties show whether file order is kept; d has a null CODLO
  // and VALOR, and a and c share VALOR 5.00 to test ties under a descending key.
  return makeDataset({field("TAG", FieldType::String, 10), field("MES", FieldType::Integer),
                      field("CODLO", FieldType::String, 6), field("VALOR", FieldType::Fixed, 14, 2),
                      field("CODRE", FieldType::String, 30)},
                     {{"a", 2, "020100", Value(db::Decimal{500, 2}), Value()},
                      {"b", 1, "030100", Value(db::Decimal{-100, 2}), Value()},
                      {"c", 2, "010100", Value(db::Decimal{500, 2}), Value()},
                      {"d", 1, Value(), Value(), "11125000"},
                      {"e", 3, "020100", Value(db::Decimal{1200, 2}), Value()},
                      {"f", 1, "030100", Value(db::Decimal{700, 2}), "1112"}});
}

TEST(Indexes, FieldListsOrderStablyWithNullsFirst) {
  auto ds = rows();
  ds.setIndexFieldNames("MES;CODLO");
  // Nulls sort first: among the MES 1 rows, d (null CODLO) comes before b and f, which tie on
  // CODLO and keep their file order.
  EXPECT_EQ(column(ds, "TAG"), (std::vector<std::string>{"d", "b", "f", "c", "a", "e"}));
  ds.setIndexFieldNames("MES");  // equal keys keep the file order
  EXPECT_EQ(column(ds, "TAG"), (std::vector<std::string>{"b", "d", "f", "a", "c", "e"}));
  ds.setIndexFieldNames("");
  EXPECT_EQ(column(ds, "TAG"), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(Indexes, NamedAndDescendingIndexes) {
  auto ds = rows();
  ds.addIndex(index("INDICE", "MES", true));
  ds.setIndexName("INDICE");
  ds.first();
  EXPECT_EQ(ds.value("MES").asInt(), 3);        // the file's last month comes first
  ds.addIndex(index("INDICE", "VALOR", true));  // redefining replaces
  ds.setIndexName("INDICE");
  // Descending by VALOR gives 12.00, 7.00, then a and c tied at 5.00 in file order, then -1.00,
  // with d's null last.
  EXPECT_EQ(column(ds, "TAG"), (std::vector<std::string>{"e", "f", "a", "c", "b", "d"}));
  ds.addIndex(index("MISTO", "MES;VALOR", true, "VALOR"));
  // Index names match regardless of case; MES ascends and only VALOR descends, so the MES 1 rows
  // run f (7.00), b (-1.00), d (null).
  ds.setIndexName("misto");
  EXPECT_EQ(column(ds, "TAG"), (std::vector<std::string>{"f", "b", "d", "a", "c", "e"}));
  EXPECT_THROW(ds.setIndexName("NADA"), dataset::DatasetError);
  EXPECT_THROW(ds.addIndex(index("X", "NADA")), dataset::DatasetError);
}

TEST(Indexes, FilterAndIndexTogetherAndNewRowsTakeTheirPlace) {
  auto ds = rows();
  ds.setFilter("CODLO<>'' AND CODLO IS NOT NULL");
  ds.setFiltered(true);
  ds.addIndex(index("INDICE", "MES;CODLO"));
  ds.setIndexName("INDICE");
  EXPECT_EQ(column(ds, "TAG"), (std::vector<std::string>{"b", "f", "c", "a", "e"}));
  ds.append();
  ds.setValue("TAG", "g");
  ds.setValue("MES", 2);
  ds.setValue("CODLO", "015000");
  ds.post();
  EXPECT_EQ(ds.value("TAG").asText(), "g");
  // recNo counts from 1 in the current order: g, with MES 2 and CODLO 015000, lands between c
  // (010100) and a (020100), fourth.
  EXPECT_EQ(ds.recNo(), 4);
  EXPECT_EQ(column(ds, "TAG"), (std::vector<std::string>{"b", "f", "c", "g", "a", "e"}));
}

struct LocateCase {
  const char* index;  // "" for a scan
  const char* fields;
  std::vector<Value> values;
  dataset::LocateOptions options;
  const char* found;  // TAG, or "" when nothing matches
};

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, FindsTheFirstRowInTheCurrentOrder) {
  const LocateCase& c = GetParam();
  auto ds = rows();
  ds.setIndexFieldNames(c.index);
  ds.last();
  bool found = ds.locate(c.fields, c.values, c.options);
  EXPECT_EQ(found, *c.found != '\0');
  if (found) {
    EXPECT_EQ(ds.value("TAG").asText(), c.found);
  } else {
    EXPECT_EQ(ds.recNo(), ds.recordCount()) << "a failed locate does not move";
  }
}

// When several rows match, the answer follows the active order: a scan for CODRE starting with
// 1112 finds d first in file order, while the CODRE index puts "1112" (f) before "11125000" (d).
// Text keys such as "1" and "7.00" are converted to the field's type, the first option lets "E"
// match "e", the second allows a prefix, and '' does not match d's null.
INSTANTIATE_TEST_SUITE_P(
    Table, Locate,
    ::testing::Values(LocateCase{"", "MES", {1}, {}, "b"}, LocateCase{"MES", "MES", {2}, {}, "a"},
                      LocateCase{"MES;CODLO", "MES;CODLO", {1, "030100"}, {}, "b"},
                      LocateCase{"MES;CODLO", "MES;CODLO", {"1", "030100"}, {}, "b"},
                      LocateCase{"CODLO", "MES;CODLO", {1, "030100"}, {}, "b"},
                      LocateCase{"", "MES;CODLO", {3, "030100"}, {}, ""},
                      LocateCase{"", "CODLO", {Value()}, {}, "d"},
                      LocateCase{"CODLO", "CODLO", {Value()}, {}, "d"},
                      LocateCase{"", "CODLO", {""}, {}, ""},
                      LocateCase{"VALOR", "VALOR", {text::Currency::parse("5")}, {}, "a"},
                      LocateCase{"", "VALOR", {"7.00"}, {}, "f"},
                      // The first revenue row whose code begins with the given code.
                      LocateCase{"", "CODRE", {"1112"}, {false, true}, "d"},
                      LocateCase{"CODRE", "CODRE", {"1112"}, {false, true}, "f"},
                      LocateCase{"CODRE", "CODRE", {"1113"}, {false, true}, ""},
                      LocateCase{"", "TAG", {"E"}, {true, false}, "e"},
                      LocateCase{"", "TAG", {"E"}, {}, ""}));

TEST(Lookup, ReturnsFieldsWithoutMoving) {
  auto ds = rows();
  ds.setRecNo(2);
  auto hit = ds.lookup("MES;CODLO", {3, "020100"}, "TAG;VALOR");
  ASSERT_TRUE(hit);
  EXPECT_EQ((*hit)[0].asText(), "e");
  EXPECT_EQ((*hit)[1].asCurrency(), text::Currency::fromInt(12));
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_FALSE(ds.lookup("MES", {9}, "TAG"));
  EXPECT_THROW(ds.lookup("MES;CODLO", {3}, "TAG"), dataset::DatasetError);
  EXPECT_THROW(ds.lookup("MES", {"março"}, "TAG"), dataset::DatasetError);
}

}  // namespace
}  // namespace incorpora::testing
