#pragma once

#include "incorporation/carried_over/carried_over_commitment.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// The source group (FONGRUPO) and the tie (VINGRUPO, VINCODIGO) a new carried-over commitment
// takes: "01", and a tie chosen by the client's state. A value stays empty when the tables
// hold nothing to choose.
CarriedOverGroups carriedOverDefaults(app::TDM& dm);

}  // namespace incorpora::incorporation
