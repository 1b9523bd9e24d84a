#pragma once

#include <QWidget>
#include <memory>

#include "app/startup.h"
#include "generator/frm_gera_arquivo.h"
#include "incorporation/run/frm_incorpora.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::app {
class TDM;
}

namespace incorpora::gui {

class QtUi;

// The mode's form and its window; the window is the main one, closing it ends the program.
struct MainForm {
  std::unique_ptr<generator::TFrmGeraArquivo> generator;
  std::unique_ptr<incorporation::TFRMINCORPORA> incorporation;
  std::unique_ptr<verification::TFrmChekInc> verification;
  std::unique_ptr<QWidget> window;
};

// The mode's form with its screens connected, the way the program shows it (not yet shown).
MainForm CreateMainForm(app::Mode mode, app::TDM& dm, QtUi& ui);

}  // namespace incorpora::gui
