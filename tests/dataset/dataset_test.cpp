/*
 * Exercises the in-memory dataset through small tables built by makeDataset. The tests cover
 * cursor movement with its bof/eof edges, typed values and the split between null and empty,
 * insert, append, post, cancel and remove. They also cover the change log with cancelUpdates and
 * mergeChangeLog, the onNewRecord and onPostError hooks with a required field, and a unique index.
 * Each test builds its own rows, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include "dataset_builder.h"
#include "platform/dataset/errors.h"

namespace incorpora::testing {
namespace {

using dataset::DatasetState;
using dataset::FieldType;
using dataset::RowStatus;
using db::Value;

// Row 1 holds 10.50 (Decimal{1050,2}), row 2 an empty name with a null amount, and row 3 a null
// name with a zero amount at scale 2.
dataset::Dataset people() {
  return makeDataset({field("ID", FieldType::Integer), field("NOME", FieldType::String, 30),
                      field("VALOR", FieldType::Fixed, 14, 2)},
                     {{1, "Ana", Value(db::Decimal{1050, 2})},
                      {2, "", Value()},
                      {3, Value(), Value(db::Decimal{0, 2})}});
}

TEST(DatasetNavigation, FirstNextPriorLastEofBof) {
  auto ds = people();
  EXPECT_EQ(column(ds, "ID"), (std::vector<std::string>{"1", "2", "3"}));
  ds.first();
  EXPECT_TRUE(ds.bof());
  EXPECT_FALSE(ds.eof());
  // recNo counts from 1. On an empty dataset it is 0.
  EXPECT_EQ(ds.recNo(), 1);
  ds.prior();
  EXPECT_TRUE(ds.bof());
  ds.last();
  // last() sets eof here, while first() on a filled dataset leaves eof false. The lower-case "id"
  // lookup shows field names are found regardless of case.
  EXPECT_TRUE(ds.eof());
  EXPECT_EQ(ds.value("id").asInt(), 3);
  ds.prior();
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_FALSE(ds.eof());
  // Stepping past the last row sets eof but leaves recNo at 3.
  ds.setRecNo(3);
  ds.next();
  EXPECT_TRUE(ds.eof());
  EXPECT_EQ(ds.recNo(), 3);

  dataset::Dataset empty;
  empty.addField(field("X", FieldType::Integer));
  empty.first();
  EXPECT_TRUE(empty.eof() && empty.bof() && empty.isEmpty());
  EXPECT_EQ(empty.recNo(), 0);
  // Reading a value with no current row throws rather than giving null.
  EXPECT_THROW(empty.value("X"), dataset::DatasetError);
}

TEST(DatasetValues, NullAndEmptyStayApartAndValuesTakeTheFieldType) {
  auto ds = people();
  ds.setRecNo(2);
  EXPECT_FALSE(ds.value("NOME").isNull());
  EXPECT_EQ(ds.value("NOME").asText(), "");
  ds.setRecNo(3);
  EXPECT_TRUE(ds.value("NOME").isNull());

  ds.edit();
  // The text "7" is converted to the Integer field. "sete", 1.5 and an unknown field are refused
  // with DatasetError.
  ds.setValue("ID", "7");
  ds.setValue("VALOR", text::Currency::parse("0.125"));
  EXPECT_EQ(ds.value("ID"), Value(7));
  EXPECT_EQ(ds.value("VALOR"), Value(db::Decimal{13, 2}));  // rounded half away from zero
  EXPECT_THROW(ds.setValue("ID", "sete"), dataset::DatasetError);
  EXPECT_THROW(ds.setValue("ID", 1.5), dataset::DatasetError);
  EXPECT_THROW(ds.setValue("NADA", 1), dataset::DatasetError);
  // cancel drops the whole pending edit, so ID reads 3 again.
  ds.cancel();
  EXPECT_EQ(ds.value("ID").asInt(), 3);
}

TEST(DatasetEditing, InsertAppendPostCancelDelete) {
  auto ds = people();
  ds.setRecNo(2);
  // insert places the new row before the current one, so ID 10 becomes row 2 and old row 2 moves
  // to 3.
  ds.insert();
  EXPECT_EQ(ds.state(), DatasetState::Insert);
  ds.setValue("ID", 10);
  ds.post();
  EXPECT_EQ(ds.value("ID").asInt(), 10);
  EXPECT_EQ(ds.recNo(), 2);
  ds.append();
  ds.setValue("ID", 20);
  // Cancelling an append adds nothing, which is why 20 never shows in the column.
  ds.cancel();
  ds.append();
  ds.setValue("ID", 30);
  ds.post();
  EXPECT_EQ(column(ds, "ID"), (std::vector<std::string>{"1", "10", "2", "3", "30"}));

  ds.setRecNo(1);
  // Removing a row makes the following row current; removing the last row makes the new last row
  // current.
  ds.remove();
  EXPECT_EQ(ds.value("ID").asInt(), 10);
  ds.last();
  ds.remove();
  EXPECT_EQ(ds.value("ID").asInt(), 3);
  EXPECT_EQ(ds.recordCount(), 3);

  ds.first();
  ds.edit();
  ds.setValue("NOME", "movido");
  ds.next();  // moving posts the pending edit
  EXPECT_EQ(ds.state(), DatasetState::Browse);
  ds.first();
  EXPECT_EQ(ds.value("NOME").asText(), "movido");
}

TEST(DatasetChangeLog, KeepsOriginalAndCurrentValues) {
  // The log ends at 3 after the first edit, the removal of row 2 and the append.
  auto ds = people();
  EXPECT_EQ(ds.changeCount(), 0);
  ds.first();
  ds.edit();
  ds.setValue("NOME", "Ana Maria");
  ds.post();
  ds.edit();
  ds.setValue("NOME", "Ana Maria");  // an unchanged post logs nothing more
  ds.post();
  ds.next();
  ds.remove();
  ds.append();
  ds.setValue("ID", 4);
  ds.post();
  EXPECT_EQ(ds.changeCount(), 3);
  ds.first();
  EXPECT_EQ(ds.rowStatus(), RowStatus::Modified);
  ds.last();
  EXPECT_EQ(ds.rowStatus(), RowStatus::Inserted);

  // cancelUpdates restores the rows as loaded, including row 2's empty name and the removed row.
  ds.cancelUpdates();
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_EQ(column(ds, "NOME"), (std::vector<std::string>{"Ana", "", "<null>"}));

  ds.first();
  ds.edit();
  ds.setValue("NOME", Value());
  ds.post();
  ds.last();
  ds.remove();
  // mergeChangeLog makes the null name and the removal permanent. The later cancelUpdates has
  // nothing to undo, so two rows stay.
  ds.mergeChangeLog();
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_EQ(column(ds, "NOME"), (std::vector<std::string>{"<null>", ""}));
  ds.cancelUpdates();
  EXPECT_EQ(ds.recordCount(), 2);
}

// An appended row removed before any merge cancels out in the log: the count is 0 and the record
// count is back to 3.
TEST(DatasetChangeLog, InsertedThenDeletedRowLeavesNoTrace) {
  auto ds = people();
  ds.append();
  ds.setValue("ID", 9);
  ds.post();
  ds.remove();
  EXPECT_EQ(ds.changeCount(), 0);
  EXPECT_EQ(ds.recordCount(), 3);
}

// onNewRecord runs on append. A required field left null makes post throw a DatasetError naming
// the field, and the row stays in Insert.
TEST(DatasetEvents, NewRecordDefaultsRequiredFieldsAndPostErrors) {
  auto ds = people();
  ds.fieldDef("NOME").required = true;
  ds.onNewRecord = [](dataset::Dataset& d) { d.setValue("ID", 0); };
  ds.append();
  EXPECT_EQ(ds.value("ID").asInt(), 0);
  try {
    ds.post();
    ADD_FAILURE();
  } catch (const dataset::DatasetError& e) {
    EXPECT_NE(std::string(e.what()).find("NOME"), std::string::npos);
  }
  EXPECT_EQ(ds.state(), DatasetState::Insert);
  std::string seen;
  // Once onPostError answers Abort, the same failing post throws dataset::Abort instead, after the
  // handler has seen the message.
  ds.onPostError = [&](dataset::Dataset&, const std::exception& e) {
    seen = e.what();
    return dataset::PostErrorAction::Abort;
  };
  EXPECT_THROW(ds.post(), dataset::Abort);
  EXPECT_FALSE(seen.empty());
  ds.setValue("NOME", "");  // the empty string is a value
  ds.post();
  EXPECT_EQ(ds.recordCount(), 4);
}

// Only other live rows count: a row keeps its own key when edited, and a deleted row's key is
// free again.
TEST(DatasetIndexes, UniqueIndexRefusesARepeatedKeyOnPost) {
  // Appending ID 2 collides with row 2 and throws KeyViolation while keeping Insert, so the same
  // row can then post ID 4.
  auto ds = people();
  dataset::IndexDef byId;
  byId.name = "ID";
  byId.fields = "ID";
  byId.unique = true;
  ds.addIndex(byId);
  auto postId = [&](int id) {
    ds.setValue("ID", id);
    ds.post();
  };
  ds.append();
  try {
    postId(2);
    ADD_FAILURE();
  } catch (const dataset::DatasetError& e) {
    EXPECT_EQ(e.kind(), dataset::DatasetErrorKind::KeyViolation) << e.what();
  }
  EXPECT_EQ(ds.state(), DatasetState::Insert);
  postId(4);
  ds.first();
  ds.edit();
  EXPECT_NO_THROW(postId(1));
  ds.remove();
  ds.append();
  EXPECT_NO_THROW(postId(1));
  // 3 loaded rows, plus ID 4, plus the re-added 1, minus the removed row, gives 4.
  EXPECT_EQ(ds.recordCount(), 4);
}

}  // namespace
}  // namespace incorpora::testing
