#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "incorporation/packet_edits.h"
#include "incorporation_faults/run_fixture.h"
#include "interchange/file_set.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/packet.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

// Unit, programme and category of an allocation.
struct Characteristics {
  std::string CODLO, CFPRO, CATEC;
  bool of(const dataset::Dataset& row) const {
    return row.value("CODLO").asText() == CODLO && row.value("CFPRO").asText() == CFPRO &&
           row.value("CATEC").asText() == CATEC;
  }
  void into(dataset::Dataset& row) const {
    row.setValue("CODLO", CODLO);
    row.setValue("CFPRO", CFPRO);
    row.setValue("CATEC", CATEC);
    row.setValue("QUANTAS", 0);
  }
};

// The month's first budget row that commits something, as the entity's allocation.
Characteristics committedInJanuary(const fs::path& summary) {
  dataset::Dataset rows = dataset::loadPacket(summary);
  for (rows.first(); !rows.eof(); rows.next()) {
    const std::string unit = rows.value("CODLO").asText();
    if (rows.value("MES").asInt() == 1 && !unit.empty() && !unit.starts_with("99") &&
        rows.value("VADEM_ACUMULADO").asCurrency() > text::Currency())
      return {unit, rows.value("CFPRO").asText(), rows.value("CATEC").asText()};
  }
  return {};
}

class OtherCompany : public RunTest {
 protected:
  // A budget allocation of the city hall's own company, of a unit no other company has.
  Characteristics cityHallsOwnAllocation() const {
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    auto row = cityHall.queryOne(
        "SELECT FIRST 1 CODLO, CFPRO, CATEC FROM DESDIS WHERE EXTRA = 'N' AND EMPRESA = (SELECT "
        "EMPRESA FROM CADCLI) AND CODLO NOT IN (SELECT CODLO FROM DESDIS WHERE EMPRESA <> (SELECT "
        "EMPRESA FROM CADCLI)) ORDER BY CODLO DESC");
    if (!row) return {};
    return {(*row)[0].asText(), (*row)[1].asText(), (*row)[2].asText()};
  }
};

// A budget row and an amendment naming a unit only the city hall's own company has: nothing may
// be booked into the city hall's books, so the set's checks name both rows as another entity's
// and the run is refused before any change.
TEST_F(OtherCompany, ARowOnlyAnotherCompanysAllocationMatchesIsRefusedBeforeAnyChange) {
  const Characteristics other = cityHallsOwnAllocation();
  ASSERT_FALSE(other.CODLO.empty());
  const fs::path summary = fs::path(files) / interchange::kSummaryFile;
  const Characteristics entity = committedInJanuary(summary);
  ASSERT_FALSE(entity.CODLO.empty());
  // The entity's unit (its smallest) stays the same.
  ASSERT_GT(other.CODLO, entity.CODLO);
  editRows(
      summary, [&](const dataset::Dataset& row) { return entity.of(row); },
      [&](dataset::Dataset& row) { other.into(row); });
  bool amended = false;
  editRows(
      fs::path(files) / interchange::kAmendmentsFile,
      [&](const dataset::Dataset& line) {
        if (amended || line.value("IE").asInt() != 1 || line.value("CATEC").asText().empty())
          return false;
        return amended = true;
      },
      [&](dataset::Dataset& line) { other.into(line); });
  ASSERT_TRUE(amended);
  const BooksDump before = books();

  ProcessResult r = run("incorporar", 1);

  EXPECT_EQ(r.status, 1) << describe(r);
  const std::string another = ", coluna CODLO: a unidade " + other.CODLO +
                              " é da entidade 1 na prefeitura, não da entidade 2 deste conjunto";
  EXPECT_NE(r.out.find("[Incorporação cancelada!] Os arquivos de incorporação"), std::string::npos)
      << describe(r);
  EXPECT_NE(r.out.find("Arquivo INCORPA.XML, linha "), std::string::npos) << describe(r);
  EXPECT_NE(r.out.find(another), std::string::npos) << describe(r);
  EXPECT_NE(r.out.find("Arquivo INCORPAD.XML, linha "), std::string::npos) << describe(r);
  EXPECT_EQ(dumpDifferences(before, books()), "") << describe(r);
}

}  // namespace
}  // namespace incorpora::testing
