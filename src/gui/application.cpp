#include "gui/application.h"

#include <QApplication>
#include <QMessageBox>

namespace incorpora::gui {

int runApplication(int argc, char** argv) {
  QApplication app(argc, argv);
  QMessageBox::warning(nullptr, QString::fromUtf8("Atenção"),
                       QString::fromUtf8("Esse módulo só pode ser executado pelo módulo principal do Sistema!"));
  return 0;
}

}  // namespace incorpora::gui
