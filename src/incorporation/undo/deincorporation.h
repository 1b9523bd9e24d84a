#pragma once

#include <functional>
#include <string>

#include "incorporation/run/entity_code.h"
#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// What the "Desincorporar" button takes from the incorporation form.
struct DeincorporationRequest {
  std::string folder;     // the folder field, ending with a separator
  int month = 0;          // 1..12; 0 when no month is chosen
  std::string monthName;  // the month list's text
  int year = 0;           // the fiscal year
  bool chdiario = false;  // "Apenas movimento contábil" ticked
  // The file-set presence check; shows its own box when it fails.
  std::function<bool()> present;
  // The credit-order reconciliation for (EMPRESA, month); with the month's revenue at zero it
  // reverses the month's deposits. Runs inside the undo's transaction; returns the orders the
  // database refused.
  std::function<int(const EntityCode& empresa, int month)> ORDENS_CREDITO;
  // The Cancel button's tag: 1 when the person asked to cancel.
  int* BtnCancelarTag = nullptr;
};

enum class DeincorporationResult {
  Refused,    // a gate or a question stopped it before any change
  Cancelled,  // everything rolled back
  Done,       // committed, every row undone
  Partial,    // committed, some rows failed and were counted
};

// Undoes one month of the file set's entity in the city hall's books, in one transaction of
// the main connection: zeroes orders, installments, liquidations, commitments, amendments and
// revenue of the month, clears installment-order links, reverses the deposits and, for
// January, deletes the zeroed carried-over commitments. TU_VIEWLIQ is switched on a second
// attachment, each switch committed at once, and is always left active.
DeincorporationResult Desincorporar(app::TDM& dm, ui::Port& ui,
                                    const DeincorporationRequest& request);

}  // namespace incorpora::incorporation
