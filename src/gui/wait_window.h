#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "platform/ui/port.h"

namespace incorpora::gui {

// The wait panel: borderless, light green, centred on the screen.
class WaitWindow : public QWidget {
  Q_OBJECT

 public:
  WaitWindow();
  void showState(const ui::WaitState& state);

  QLabel* lblCaption;
  QLabel* Lmens1;
  QProgressBar* Progress;
};

}  // namespace incorpora::gui
