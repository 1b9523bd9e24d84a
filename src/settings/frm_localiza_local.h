#pragma once

#include <memory>
#include <string>

#include "platform/dataset/dataset.h"
#include "platform/dataset/provider.h"
#include "platform/db/connection.h"
#include "platform/ui/form.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::settings {

// The filter the search builds from the typed text over NOME: pieces split at ";", the first
// matching the name's start, the others anywhere, apostrophes doubled, letters upper-cased as
// the filter's Upper() does. Blank text gives an empty filter.
std::string SearchFilter(const std::string& typed);

// The pick-list over any query with a NOME column: the person narrows the rows by words typed
// against NOME, sorts them by a column and picks one; the caller reads the current row of
// cdsAux, which stays open after the form closes.
class TfrmlocalizALOCAL : public ui::Form {
 public:
  static constexpr const char* kName = "FrmLocalizaLocal";

  explicit TfrmlocalizALOCAL(app::TDM& dm);
  const char* formName() const override { return kName; }

  std::string Caption = "Localizar...";
  const std::string Label =
      "Descrição (Digite \"ponto e vingula\" antes da descrição, \r"
      "para uma pesquisa mais avançada";
  std::string EDNOME;
  dataset::Dataset cdsAux;
  std::string ActiveControl;

  // What the caller does before showing the form: clears the search, closes the dataset, sets
  // its command text (with parameters) and opens it, in the order of `indexFields` when given.
  void Open(const std::string& sql, const db::Params& params = {},
            const std::string& indexFields = {});
  // OK with the dataset open and not empty: its current row is the choice.
  bool Chosen() const;

  void FormShow() override;
  void btnprocuraClick();
  void TitleClick(const std::string& field);
  void btnokClick() { ModalResult = ui::Answer::Ok; }
  void btncancelaClick() { ModalResult = ui::Answer::Cancel; }

 private:
  void reopen();

  dataset::Provider provider_;
};

}  // namespace incorpora::settings
