#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/document.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::verification {

// Where one configured entity stands at the city hall.
struct EntityStanding {
  std::int64_t empresa = 0;
  std::string name;              // TABEMPRESA.NOME
  std::string codlo;             // the settings row's unit
  int lastMonth = 0;             // the last month whose run finished; 0 when none
  std::vector<int> unfinished;   // months a run left unfinished
  std::string folder;            // the file set compared, empty when none
  std::optional<int> differing;  // rows that must agree and do not; nothing when not compared

  // Every run finished and the files agree with the books.
  bool sound() const;
};

// Every entity of the settings, in company order. Each is compared with the file set of its
// last month: the folder given for it, else the one that month's run read.
std::vector<EntityStanding> EntitiesSituation(app::TDM& dm, ui::Port& ui,
                                              const std::map<std::int64_t, std::string>& folders);

// One line of the table, in the accountant's words.
std::string StandingText(const EntityStanding& standing);

// The same table as a report to print.
report::Document SituationReport(app::TDM& dm, const std::vector<EntityStanding>& standings);

}  // namespace incorpora::verification
