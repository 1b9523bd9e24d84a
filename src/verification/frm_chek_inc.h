#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "interchange/file_set_reader.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/provider.h"
#include "platform/ui/form.h"
#include "platform/ui/port.h"
#include "verification/comparison.h"
#include "verification/pair_rules.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::verification {

// The verification screen: the file set of a month beside what the city hall's books hold for
// the entity up to that month's end, in four pairs of grids, and the summary report.
class TFrmChekInc : public ui::Form {
 public:
  static constexpr const char* kName = "FrmChekInc";

  TFrmChekInc(app::TDM& dm, ui::Port& ui);
  const char* formName() const override { return kName; }

  // What the next showing reads: the file set's folder (ending with a separator), the month
  // (the run's own month when a run opens the screen) and the fiscal year.
  // A run hands over the file set it read; otherwise the first load reads the folder's.
  void Prepare(const std::string& folder, int month, int year,
               std::shared_ptr<const interchange::FileSet> files = nullptr);
  // The file set the screen compares, read once.
  const interchange::FileSet& Files();

  const std::string Caption = "RESUMO INCORPORAÇÃO";

  dataset::Dataset Ent_Dotac;
  dataset::Dataset Ent_Rec;
  dataset::Dataset Ent_Des;
  dataset::Dataset Ent_Des_Extra;
  dataset::Dataset cdsDesald;
  dataset::Dataset cdsReceita;
  dataset::Dataset cdsDespesa;
  dataset::Dataset cdsDespesaExtra;

  // Loads every dataset and prints once.
  void FormShow() override;
  // Loads every dataset; false, after the warning, when the set read from the folder is refused
  // by its checks or no settings row names the file's unit (the right side then stays closed).
  bool Load();
  void btnprintClick();
  void BitBtn1Click();
  void FormClose();

  dataset::Dataset& Left(Pair pair);
  dataset::Dataset& Right(Pair pair);
  bool RightOpen() const { return empresa_.has_value(); }
  // Moves the right partner to the row matching the left one's current row (stays when none).
  void Follow(Pair pair);
  // Whether the right grid's row recNo is drawn marked against the left current row.
  bool Marked(Pair pair, int recNo);

  const std::string& Folder() const { return folder_; }
  int Month() const { return month_; }
  int Year() const { return year_; }
  std::optional<std::int64_t> Empresa() const { return empresa_; }
  // The city hall's execution level as the last load read it: how the run compared categories.
  const std::string& ExecutionLevel() const { return executionLevel_; }
  app::TDM& dm() const { return dm_; }
  // The one line under the grids: everything agrees, or how many rows differ.
  std::string Verdict;
  // The last load's comparison: the four pairs, the month's journal, the carried-over groups and
  // the entity's unlinked orders.
  Comparison Result;

 private:
  bool fileSetSound();
  void loadLeft();
  void openRight();
  void open(dataset::Dataset& ds, std::unique_ptr<dataset::Provider>& dsp, const std::string& sql,
            const db::Params& params, const std::string& indexFields);
  void preview(const std::string& lastMonth);
  ui::Message warning(std::string text) const;

  app::TDM& dm_;
  ui::Port& ui_;
  std::string folder_;
  std::shared_ptr<const interchange::FileSet> files_;
  bool checked_ = false;  // the set came from a run, which checked it
  int month_ = 1;
  int year_ = 0;
  std::optional<std::int64_t> empresa_;
  std::string executionLevel_ = "E";
  std::unique_ptr<dataset::Provider> dspDesald_;
  std::unique_ptr<dataset::Provider> dspReceita_;
  std::unique_ptr<dataset::Provider> dspDespesa_;
  std::unique_ptr<dataset::Provider> dspDespesaExtra_;
};

}  // namespace incorpora::verification
