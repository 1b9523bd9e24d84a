#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/tdm.h"
#include "incorporation/run/frm_incorpora.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {

enum class CityHall { Configured, NotConfigured, Untouched };

// A city hall's installation with the tiny scenario's books and the entity's file set of
// months 1..3 (or as many as asked) in folder/arquivos; the form is shown, the settings and
// verification screens only record that they were asked for.
class IncorporationTest : public InstallationTest {
 protected:
  void start(CityHall cityHall = CityHall::Configured, int months = 3);
  void TearDown() override;

  // Builds the month list from the file and picks month m (1-based).
  void chooseMonth(int month);
  // Every row of the tables the run may touch, as text.
  std::string snapshot();
  std::string fileSetFolder() const { return (folder / "arquivos").string() + "/"; }

  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<app::TDM> dm_;
  std::unique_ptr<incorporation::TFRMINCORPORA> form_;
  std::string codlo;                                             // the file's first unit
  std::vector<bool> settingsOpened;                              // insertion mode of each opening
  std::vector<std::pair<std::string, int>> verificationsOpened;  // folder and month
};

}  // namespace incorpora::testing
