#pragma once

#include <filesystem>
#include <memory>

#include "app/application.h"
#include "app/tdm.h"
#include "incorporation/writing/booking_context.h"
#include "incorporation/writing/incorporation_datasets.h"

namespace incorpora::testing {

// What the run hands the bookings, made from an installation folder: the program, its data
// module connected to the city hall's yearly database, the form's datasets and the context for
// the entity of the scenario (company 2).
class BookingSession {
 public:
  BookingSession(ui::Port& ui, const std::filesystem::path& installation);
  ~BookingSession();

  incorporation::BookingContext& context() { return *context_; }
  app::TDM& dm() { return *dm_; }

 private:
  app::Application app_;
  std::unique_ptr<app::TDM> dm_;
  std::unique_ptr<incorporation::IncorporationDatasets> datasets_;
  std::unique_ptr<incorporation::BookingContext> context_;
};

}  // namespace incorpora::testing
