/*
 * Starts the graphical application, handing it the command line and returning its exit code.
 */
#include "gui/application.h"

int main(int argc, char** argv) { return incorpora::gui::runApplication(argc, argv); }
