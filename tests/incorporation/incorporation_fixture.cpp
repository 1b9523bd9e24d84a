/*
 * Sets up and tears down the form-level incorporation fixture. start() builds a fresh yearly
 * database, either untouched or the usual one, plus the chart database. It writes an ini that maps
 * Unidade_A to folder/disquete, copies the generated set, takes the unit code from the summary
 * file, configures the entity when asked, and shows the form with its screen hooks recording
 * calls. TearDown releases the form, then the data module, then the database; the form is built on
 * the data module, so it goes first.
 */
#include "incorporation/incorporation_fixture.h"

#include "platform/dataset/packet.h"
#include "support/file_sets.h"

namespace incorpora::testing {

namespace fs = std::filesystem;

void IncorporationTest::start(CityHall cityHall, int months) {
  db_ = useYearlyDatabase(cityHall == CityHall::Untouched ? freshUntouchedCityHallDatabase()
                                                          : freshCityHallDatabase());
  createChartDatabase();
  fs::create_directories(folder / "disquete");
  writeIni(standardIni() + "Unidade_A=" + (folder / "disquete").string() + "\n");
  copyGeneratedFileSet(months, folder / "arquivos");
  auto summary = dataset::loadPacket(folder / "arquivos" / "INCORPA.XML");
  // Rows with a blank or null CODLO are skipped, and the index makes first() land on the smallest
  // code.
  summary.setFilter("CODLO<>'' AND CODLO IS NOT NULL");
  summary.setFiltered(true);
  summary.setIndexFieldNames("CODLO");
  summary.first();
  codlo = summary.value("CODLO").asText();
  // Only Configured sets up the entity; the other two choices leave it as the chosen database has
  // it.
  if (cityHall == CityHall::Configured) configureEntity(*db_, codlo);
  dm_ = std::make_unique<app::TDM>(application());
  dm_->DataModuleCreate();
  form_ = std::make_unique<incorporation::TFRMINCORPORA>(*dm_, ui);
  form_->ShowSettingsScreen = [this](bool insert) { settingsOpened.push_back(insert); };
  form_->ShowVerificationScreen = [this](const std::string& f, int m, auto) {
    verificationsOpened.emplace_back(f, m);
  };
  form_->OnClose = [] {};
  form_->FormShow();
  // The set folder is put in after FormShow, so the tests start from that folder.
  form_->ComboBox1 = fileSetFolder();
}

void IncorporationTest::TearDown() {
  form_.reset();
  dm_.reset();
  db_.reset();
  InstallationTest::TearDown();
}

void IncorporationTest::chooseMonth(int month) {
  form_->combomesEnter();
  // The month list is built by entering the combo box, and ItemIndex counts from 0, so month 3 is
  // item 2.
  form_->combomes.ItemIndex = month - 1;
}

std::string IncorporationTest::snapshot() {
  std::string out;
  for (const char* table : {"CADCLI", "TABEMPRESA", "DESDIS", "DESPES", "ORDPAG", "RECDIS"}) {
    out += std::string("# ") + table + "\n";
    // ORDER BY 1 keeps the text stable between snapshots, and "<null>" keeps nulls apart from
    // empty text.
    for (auto rs = db_->query(std::string("SELECT * FROM ") + table + " ORDER BY 1"); rs.next();) {
      for (const db::Value& v : rs.row().values())
        out += (v.isNull() ? "<null>" : v.asText()) + "|";
      out += "\n";
    }
  }
  return out;
}

}  // namespace incorpora::testing
