#include <gtest/gtest.h>

#include "gui/gui_application.h"

// One application object for every test, as the program has.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  incorpora::gui::GuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
