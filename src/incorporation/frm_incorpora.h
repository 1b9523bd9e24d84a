#pragma once

#include <string>

#include "platform/ui/port.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::incorporation {

// The incorporation's main form.
class TFRMINCORPORA {
 public:
  static constexpr const char* kName = "FRMINCORPORA";

  TFRMINCORPORA(app::TDM& dm, ui::Port& ui) : dm_(dm), ui_(ui) {}

  std::string Caption = "Efetuar Incorporação...";
  // The running module's version, compared with the file set's.
  std::string princAtual;

  void FormShow();

 private:
  app::TDM& dm_;
  ui::Port& ui_;
};

}  // namespace incorpora::incorporation
