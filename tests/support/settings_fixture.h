#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/tdm.h"
#include "settings/frm_config.h"
#include "support/file_sets.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {

// The tiny scenario's city hall as an installation, before the settings screen was opened.
class SettingsTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    db_ = useYearlyDatabase(freshUntouchedCityHallDatabase());
    createChartDatabase();
    writeIni(standardIni());
    dm_ = std::make_unique<app::TDM>(application());
    dm_->DataModuleCreate();
  }
  void TearDown() override {
    form_.reset();
    dm_.reset();
    db_.reset();
    InstallationTest::TearDown();
  }

  // The screen as the incorporation form opens it, its folder field on `folder`.
  settings::TFRMCONFIG& open(int tag = 0) {
    form_ = std::make_unique<settings::TFRMCONFIG>(
        *dm_, ui,
        settings::FileSetFolder{[this] { return fileSetFolder; }, [this] { return present; }}, tag);
    ui.setEcho(nullptr);
    form_->FormShow();
    return *form_;
  }

  // CONFIG as "CODLO|NOMECODLO|ADM|EMPRESA|CODIF|CONTA|CONTAD" lines in CODLO order.
  std::vector<std::string> configRows() {
    std::vector<std::string> result;
    for (auto rs = db_->query("SELECT CODLO, NOMECODLO, ADM, EMPRESA, CODIF, CONTA, CONTAD FROM "
                              "CONFIG ORDER BY CODLO");
         rs.next();) {
      std::string line;
      for (std::size_t i = 0; i < rs.row().size(); ++i)
        line += (i ? "|" : "") + (rs[i].isNull() ? std::string() : rs[i].asText());
      result.push_back(line);
    }
    return result;
  }

  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<app::TDM> dm_;
  std::unique_ptr<settings::TFRMCONFIG> form_;
  std::string fileSetFolder = entityFileSet(1);
  bool present = true;
};

}  // namespace incorpora::testing
