/*
 * Chooses the default fund group and tie codes for carried-over commitments, reading only lookup
 * tables and the client's state. FONGRUPO prefers '01', then the first row's value, then empty.
 * The tie codes depend on the state in EST: each state tries its preferred pair first and falls
 * back to the lowest pair in VINCODIGO order.
 */
#include "incorporation/carried_over_defaults.h"

#include <vector>

#include "app/tdm.h"

namespace incorpora::incorporation {

namespace {

const char* const kFirstTie =
    "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO ORDER BY VINGRUPO,VINCODIGO ";

std::string fonGrupo(app::TDM& dm) {
  if (dm.qraux.OpenOne("select * from fongrupo where fongrupo='01'", {})) return "01";
  auto first = dm.qraux.OpenOne("select first 1 * from fongrupo ", {});
  return first ? (*first)["FONGRUPO"].asText() : std::string();
}

// The first of the statements that returns a row sets the tie.
void firstTie(app::TDM& dm, const std::vector<const char*>& statements, CarriedOverGroups& out) {
  // When no statement returns a row, out keeps the ties it already held.
  for (const char* sql : statements) {
    if (auto row = dm.qraux.OpenOne(sql, {})) {
      out.VINGRUPO = (*row)[0].asText();
      out.VINCODIGO = (*row)[1].asText();
      return;
    }
  }
}

void vinGrupo(app::TDM& dm, CarriedOverGroups& out) {
  std::string state = dm.OpenCdscliente().value("EST").asText();
  if (state == "SP") {
    // SP gets 110/000 without checking that the pair exists in VINCODIGO.
    out.VINGRUPO = "110";
    out.VINCODIGO = "000";
  } else if (state == "MS") {
    firstTie(dm,
             {"SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='000' AND "
              "VINCODIGO='000' ",
              "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='000' ORDER BY "
              "VINGRUPO,VINCODIGO ",
              kFirstTie},
             out);
  } else if (state == "PI" || state == "RR") {
    firstTie(dm,
             {"SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='100' AND "
              "VINCODIGO='000' ",
              "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINGRUPO='000' AND "
              "VINCODIGO='000' ORDER BY VINGRUPO,VINCODIGO ",
              "SELECT FIRST 1 VINGRUPO,VINCODIGO FROM VINCODIGO WHERE VINCODIGO='000' ORDER BY "
              "VINGRUPO,VINCODIGO ",
              kFirstTie},
             out);
  } else {
    auto count = dm.qraux.OpenOne(
        "SELECT COUNT(*)QUANTOS FROM VINCODIGO WHERE VINGRUPO='001' AND VINCODIGO='001' ", {});
    // Other states use 001/001 only when that pair exists; otherwise they take the lowest pair by
    // group and code.
    if (count && (*count)[0].asInt() > 0) {
      out.VINGRUPO = "001";
      out.VINCODIGO = "001";
    } else {
      firstTie(dm, {kFirstTie}, out);
    }
  }
}

}  // namespace

CarriedOverGroups carriedOverDefaults(app::TDM& dm) {
  CarriedOverGroups out;
  out.FONGRUPO = fonGrupo(dm);
  vinGrupo(dm, out);
  return out;
}

}  // namespace incorpora::incorporation
