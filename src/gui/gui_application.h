#pragma once

#include <QApplication>
#include <QTranslator>

namespace incorpora::app {
class Application;
}

namespace incorpora::gui {

// The Qt application object: Qt's own dialogs and buttons speak Portuguese, and an exception
// that escapes an event handler goes to the program's exception handler and the program goes on.
class GuiApplication : public QApplication {
  Q_OBJECT

 public:
  GuiApplication(int& argc, char** argv);
  void setHandler(app::Application* handler) { handler_ = handler; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  app::Application* handler_ = nullptr;
  QTranslator qtTexts_;
};

}  // namespace incorpora::gui
