#pragma once

#include <string>

#include "platform/ui/port.h"

namespace incorpora {

// The wait panel shown during long work: a caption, a status line and, for a wait with
// progress (tag 99), a progress bar.
class TfrmAguardeVista {
 public:
  static constexpr int kTagWithProgress = 99;

  explicit TfrmAguardeVista(ui::Port& ui);
  ~TfrmAguardeVista();
  TfrmAguardeVista(const TfrmAguardeVista&) = delete;
  TfrmAguardeVista& operator=(const TfrmAguardeVista&) = delete;

  struct ProgressBar {
    bool Visible = false;
    int Position = 0;
    int Max = 100;
    int Step = 1;
  };

  int Tag = 0;
  std::string lblCaption = "Aguarde...";
  std::string Lmens1 = "...";
  ProgressBar Progress;

  void Show();
  void Hide();
  bool Visible() const { return visible_; }
  // Shows the fields' current values.
  void Repaint();
  void StepIt();

  void FormShow();
  void FormHide();

 private:
  ui::WaitState State() const;

  ui::Port& ui_;
  bool visible_ = false;
};

// The wait panel alive now, if any.
inline TfrmAguardeVista* frmAguardeVista = nullptr;

}  // namespace incorpora
