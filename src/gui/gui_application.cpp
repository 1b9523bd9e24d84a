/*
 * Sets up the Qt application with Qt's own texts in Brazilian Portuguese, and sends exceptions
 * thrown during event handling to the handler given to setHandler.
 */
#include "gui/gui_application.h"

#include <QLibraryInfo>
#include <QLocale>

#include "app/application.h"

namespace incorpora::gui {

GuiApplication::GuiApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The translator is installed only when Qt's pt_BR base translation file is found.
  if (qtTexts_.load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(&qtTexts_);
}

bool GuiApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // With no handler the exception propagates. With one, the event counts as unhandled and the
    // event loop goes on.
    if (!handler_) throw;
    handler_->HandleException(std::current_exception());
    return false;
  }
}

}  // namespace incorpora::gui
