#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "incorporation/packet_edits.h"
#include "incorporation_faults/run_fixture.h"
#include "interchange/file_set.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/packet.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// A journal row the database refuses (a history longer than the column) in a re-run of January:
// the row's own message is shown, January's journal stays as the first run left it, and the run
// ends as failed, without its closing message.
TEST_F(RunTest, ARefusedJournalRowLeavesTheMonthAsItWasAndFailsTheRun) {
  ProcessResult first = run("incorporar", 1);
  ASSERT_EQ(first.status, 0) << describe(first);
  const BooksDump before = books();
  const fs::path journal = fs::path(files) / interchange::journalFile(1);
  dataset::Dataset rows = dataset::loadPacket(journal);
  rows.first();
  const db::Value history = rows.value("HISTORICO");
  ASSERT_FALSE(history.isNull());
  rewriteColumns(
      journal, [](const dataset::FieldDef& f) { return f.name == "HISTORICO"; },
      [&](const db::Value& v) {
        return !v.isNull() && v.asText() == history.asText()
                   ? db::Value(v.asText() + std::string(300, 'X'))
                   : v;
      });

  ProcessResult r = run("incorporar", 1);

  EXPECT_EQ(r.status, 1) << describe(r);
  EXPECT_NE(r.out.find("Arquivo INCORPA_DIARIO_01.XML, linha 1, coluna HISTORICO: texto com mais "
                       "de 200 caracteres"),
            std::string::npos)
      << describe(r);
  EXPECT_EQ(r.out.find("FIM DA INCORPORAÇÃO"), std::string::npos) << describe(r);
  EXPECT_EQ(dumpDifferences(before, books()), "") << describe(r);
}

}  // namespace
}  // namespace incorpora::testing
