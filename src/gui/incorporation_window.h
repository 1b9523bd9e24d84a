#pragma once

#include <QWidget>

#include "incorporation/frm_incorpora.h"

namespace incorpora::gui {

// The incorporation's main window.
class IncorporationWindow : public QWidget {
  Q_OBJECT

 public:
  explicit IncorporationWindow(incorporation::TFRMINCORPORA& form);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  incorporation::TFRMINCORPORA& form_;
};

}  // namespace incorpora::gui
