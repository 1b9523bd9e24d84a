/*
 * Keeps the wait panel's fields and sends them to the ui::Port as a WaitState on show and repaint.
 * The newest panel registers itself in frmAguardeVista and clears it on destruction only while
 * still registered.
 */
#include "common/frm_aguarde_vista.h"

#include <algorithm>

namespace incorpora {

TfrmAguardeVista::TfrmAguardeVista(ui::Port& ui) : ui_(ui) { frmAguardeVista = this; }

TfrmAguardeVista::~TfrmAguardeVista() {
  if (visible_) Hide();
  if (frmAguardeVista == this) frmAguardeVista = nullptr;
}

ui::WaitState TfrmAguardeVista::State() const {
  return {lblCaption, Lmens1, Progress.Visible, Progress.Position, Progress.Max};
}

void TfrmAguardeVista::Show() {
  visible_ = true;
  FormShow();
}

void TfrmAguardeVista::Hide() {
  visible_ = false;
  FormHide();
}

void TfrmAguardeVista::FormShow() {
  ui_.setWaitCursor(true);
  if (Tag == kTagWithProgress) {
    // A Max of 1 or less leaves nothing to step through, so the bar stays hidden.
    Progress.Visible = Progress.Max > 1;
    lblCaption = "Aguarde...";
  } else {
    Progress.Visible = false;
  }
  ui_.showWait(State());
  ui_.processEvents();
}

void TfrmAguardeVista::FormHide() {
  ui_.setWaitCursor(false);
  ui_.hideWait();
}

void TfrmAguardeVista::Repaint() {
  if (visible_) ui_.showWait(State());
}

void TfrmAguardeVista::StepIt() {
  // Capped at Max; the new position shows only after Repaint.
  Progress.Position = std::min(Progress.Position + Progress.Step, Progress.Max);
}

}  // namespace incorpora
