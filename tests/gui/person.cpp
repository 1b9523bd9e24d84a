#include "person.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace incorpora::testing {

namespace {

std::string BoxLine(QMessageBox* box) {
  return "[" + box->windowTitle().toStdString() + "] " +
         box->text().replace('\n', " | ").toStdString();
}

}  // namespace

Person::Person() {
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, &Person::look);
  timer_.start();
}

void Person::when(Matches matches, Act act) {
  steps_.push_back({std::move(matches), std::move(act)});
}

void Person::answers(const std::string& text, const QString& button) {
  when(
      [text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box &&
               box->text().replace('\n', " | ").toStdString().find(text) != std::string::npos;
      },
      [button](QWidget* w) {
        QAbstractButton* b = ButtonOf(w, button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        Click(b);
      });
}

void Person::look() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  for (const auto& seen : met_)
    if (seen == modal) return;
  met_.emplace_back(modal);
  auto* box = qobject_cast<QMessageBox*>(modal);
  if (box) boxes.push_back(BoxLine(box));
  for (auto step = steps_.begin(); step != steps_.end(); ++step) {
    if (!step->matches(modal)) continue;
    Act act = std::move(step->act);
    steps_.erase(step);
    actOnTop(modal, QThread::currentThread()->loopLevel(), std::move(act));
    return;
  }
  unexpected.push_back(box ? BoxLine(box) : modal->metaObject()->className());
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
}

// Later, from the event loop: what the person does may open further windows.
void Person::actOnTop(QPointer<QWidget> window, int loopLevel, Act act) {
  QTimer::singleShot(5, this, [this, window, loopLevel, act] {
    if (!window) return;
    // On top, and not from inside a window over it that is closing: its owner goes on first.
    if (QApplication::activeModalWidget() != window ||
        QThread::currentThread()->loopLevel() != loopLevel)
      return actOnTop(window, loopLevel, act);
    act(window);
    // Every step ends by closing its window; one that failed half-way must not hang the test.
    if (window && window->isVisible()) {
      ADD_FAILURE() << window->metaObject()->className() << " left open";
      if (auto* dialog = qobject_cast<QDialog*>(window.data())) dialog->done(QDialog::Rejected);
    }
  });
}

void Click(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void TypeInto(QWidget* edit, const QString& text) {
  Click(edit);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  for (QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(edit, c.toLatin1());
    } else {  // a letter with its accent, as a keyboard layout sends it
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

void BackTo(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(widget, key, modifiers);
}

void PickWithTheMouse(QComboBox* list, const QString& item) {
  Click(list);
  QAbstractItemView* view = list->view();
  ASSERT_TRUE(view->isVisible()) << "the list did not open";
  int row = list->findText(item);
  ASSERT_GE(row, 0) << item.toStdString();
  QPoint at = view->visualRect(list->model()->index(row, list->modelColumn())).center();
  // At a person's pace: the open list takes no click that comes as quickly as a double click.
  // Over the item, coming from beside it: a row that opens under the pointer takes no move.
  QTest::mouseMove(view->viewport(), at + QPoint(3, 3));
  QTest::mouseMove(view->viewport(), at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at,
                    2 * QApplication::doubleClickInterval());
}

QAbstractButton* ButtonOf(QWidget* window, const QString& text) {
  for (auto* b : window->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->text().remove('&') == QString(text).remove('&')) return b;
  return nullptr;
}

void Screenshot(QWidget* window, const std::string& name) {
  namespace fs = std::filesystem;
  // Nothing of it off the screen.
  QSize room = window->screen()->availableGeometry().size();
  EXPECT_LE(window->frameGeometry().width(), room.width()) << name;
  EXPECT_LE(window->frameGeometry().height(), room.height()) << name;
  QPixmap shot = window->grab();
  const char* screen = std::getenv("INCORPORA_SCREEN");
  std::vector<fs::path> folders{fs::path(INCORPORA_SCREENSHOT_DIR) / (screen ? screen : "")};
  if (const char* keep = std::getenv("INCORPORA_SCREENSHOTS"); keep && *keep)
    folders.emplace_back(keep);
  for (const fs::path& folder : folders) {
    fs::create_directories(folder);
    shot.save(QString::fromStdString((folder / name).string()));
  }
}

}  // namespace incorpora::testing
