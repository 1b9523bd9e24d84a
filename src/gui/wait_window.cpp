/*
 * Builds and updates a frameless, always-on-top tool window with a bold caption, a status line and
 * an optional progress bar. The constructor puts an icon beside the two texts, places the bar
 * underneath and centres the window on the primary screen. showState copies a ui::WaitState into
 * those widgets and shows the window.
 */
#include "gui/wait_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/qt_ui.h"

namespace incorpora::gui {

WaitWindow::WaitWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      lblCaption(new QLabel("Aguarde...")),
      Lmens1(new QLabel("...")),
      Progress(new QProgressBar) {
  setWindowTitle("Aguarde...");
  setFixedSize(400, 100);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xC0, 0xDC, 0xC0));  // money green
  setPalette(palette);

  auto* icon = new QLabel;
  icon->setFixedSize(76, 77);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));

  QFont captionFont("Tahoma", 16, QFont::Bold);
  lblCaption->setFont(captionFont);
  lblCaption->setAlignment(Qt::AlignCenter);
  Lmens1->setAlignment(Qt::AlignCenter);
  // The bar starts hidden; showState reveals it only when the state's progressVisible is set.
  Progress->setVisible(false);
  Progress->setTextVisible(false);
  Progress->setFixedHeight(14);

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblCaption);
  texts->addWidget(Lmens1);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 4);
  layout->addLayout(top, 1);
  layout->addWidget(Progress);
  // With no primary screen, centring is skipped and the window keeps its default position.
  if (QScreen* screen = QApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
}

void WaitWindow::showState(const ui::WaitState& state) {
  lblCaption->setText(displayText(state.caption));
  Lmens1->setText(displayText(state.status));
  Progress->setVisible(state.progressVisible);
  Progress->setMaximum(state.maximum);
  Progress->setValue(state.position);
  show();
  // repaint() draws at once instead of waiting for the event loop, so new text appears even while
  // the caller keeps the thread busy.
  repaint();
}

}  // namespace incorpora::gui
