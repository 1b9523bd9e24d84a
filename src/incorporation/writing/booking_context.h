#pragma once

#include <string>

#include "incorporation/run/entity_code.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

class IncorporationDatasets;

// What the commitment and annulment bookings need of the run.
struct BookingContext {
  app::TDM& dm;
  ui::Port& ui;
  IncorporationDatasets& datasets;
  // The entity being incorporated; its lock is lifted while a booking writes.
  EntityCode entity;
  // "INCORPORAÇÃO/" followed by the entity's name.
  std::string label;
};

}  // namespace incorpora::incorporation
