#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dataset/dataset.h"
#include "platform/dataset/provider.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// The incorporation form's client datasets the amendments and the journal write through, with
// their providers, write hooks, new-row defaults and error handlers. Each dataset is opened on
// the rows a step looks for (`open`), never on its whole table. Commitments, liquidations,
// installments, orders and revenue are written by the bookings' writers instead.
class IncorporationDatasets {
 public:
  explicit IncorporationDatasets(app::TDM& dm);
  ~IncorporationDatasets();
  IncorporationDatasets(const IncorporationDatasets&) = delete;
  IncorporationDatasets& operator=(const IncorporationDatasets&) = delete;

  // Opens `cds` on its command followed by `where` (e.g. "WHERE FICHA = ?") and its ordering.
  void open(dataset::Dataset& cds, const std::string& where, const db::Params& params = {});

  dataset::Dataset cdsDesald;
  dataset::Dataset cdsCadDecreto;
  dataset::Dataset CdsCondia_tce;

  // The last write error a reconcile handler kept, shown by the steps in their messages.
  std::string MERRO;

 private:
  struct Binding;
  Binding& bindingOf(const dataset::Dataset& cds);
  void bind(dataset::Dataset& cds, std::unique_ptr<dataset::Provider> provider, std::string select,
            std::string ordering = {});
  void hookProviders();
  void hookDefaults();
  void hookErrors();

  app::TDM& dm_;
  std::vector<std::unique_ptr<Binding>> bindings_;
};

}  // namespace incorpora::incorporation
