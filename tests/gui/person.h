#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace incorpora::testing {

// Someone at the screen. Each window that opens modally on the way (a box, the settings or
// verification screen, the report preview, a chooser) is dealt with by the first step that
// matches it, through the mouse and the keyboard; every box is written down. A window no step
// matches is closed and named in `unexpected`.
class Person : public QObject {
 public:
  using Matches = std::function<bool(QWidget*)>;
  using Act = std::function<void(QWidget*)>;

  Person();

  void when(Matches matches, Act act);
  // The next box whose text holds `text`: the button with that caption is clicked.
  void answers(const std::string& text, const QString& button);
  // The next window of that class.
  template <class W>
  void in(std::function<void(W&)> act) {
    when([](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
         [act](QWidget* w) { act(*qobject_cast<W*>(w)); });
  }

  bool done() const { return steps_.empty(); }
  std::vector<std::string> boxes;       // "[caption] text" of every box, lines joined by " | "
  std::vector<std::string> unexpected;  // windows that no step matched

 private:
  struct Step {
    Matches matches;
    Act act;
  };
  void look();
  // Acts once the window is the one on top: a window under another modal one takes no input.
  void actOnTop(QPointer<QWidget> window, int loopLevel, Act act);

  std::deque<Step> steps_;
  std::vector<QPointer<QWidget>> met_;
  QTimer timer_;
};

// Input events on the real widgets.
void Click(QWidget* widget, QPoint at = {});
void DoubleClick(QWidget* widget, QPoint at);
// Clicks into the edit, selects what it holds and types the text over it.
void TypeInto(QWidget* edit, const QString& text);
// Back from a window over it, the window takes the keyboard again, as a window manager gives it
// (the test platform has none).
void BackTo(QWidget* window);
void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Opens the list with the mouse and clicks the item.
void PickWithTheMouse(QComboBox* list, const QString& item);
// The button of the window whose caption, without its "&", is `text`.
QAbstractButton* ButtonOf(QWidget* window, const QString& text);
// The window as it looks, kept in the build folder's screenshots (and INCORPORA_SCREENSHOTS).
void Screenshot(QWidget* window, const std::string& name);

}  // namespace incorpora::testing
