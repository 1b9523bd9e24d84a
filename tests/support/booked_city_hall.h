#pragma once

#include <memory>
#include <string>

#include "app/tdm.h"
#include "scenario/schema.h"
#include "support/file_sets.h"
#include "support/hand_booking.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {

// The tiny scenario's city hall as an installation, configured for its entity (company 2,
// unit 010100) and marked as incorporated, with none of the entity's amendments; tests book
// months with BookMonth.
class BookedCityHallTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    db_ = useYearlyDatabase(freshUntouchedCityHallDatabase());
    createChartDatabase();
    writeIni(standardIni());
    scenario::addModuleObjects(*db_);
    db_->execute(
        "INSERT INTO CONFIG (CODLO, NOMECODLO, ADM, EMPRESA, CODIF, CONTA, CONTAD) VALUES "
        "('010100', 'CÂMARA MUNICIPAL', 'C', 2, 1, '5001-7', 1)");
    db_->execute("DELETE FROM DESALD WHERE FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA=2)");
    db_->execute("UPDATE TABEMPRESA SET INCORPORADO='S' WHERE EMPRESA=2");
  }
  void TearDown() override {
    closeAll();
    InstallationTest::TearDown();
  }

  void book(int lastMonth) {
    for (int m = 1; m <= lastMonth; ++m) BookMonth(*db_, folder2, m);
  }
  app::TDM& dm() {
    if (!dm_) {
      dm_ = std::make_unique<app::TDM>(application());
      dm_->DataModuleCreate();
    }
    return *dm_;
  }
  // Lets another process open the database.
  void closeAll() {
    dm_.reset();
    db_.reset();
  }
  // A sum over the books as text, for before/after comparisons.
  std::string sum(const std::string& sql) {
    auto row = db_->queryOne(sql);
    return row && !(*row)[0].isNull() ? (*row)[0].asText() : "0";
  }

  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<app::TDM> dm_;
  // The file set of January and February.
  std::string folder2 = entityFileSet(2);
};

}  // namespace incorpora::testing
