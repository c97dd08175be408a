// TW4800Setup: the configuration editor.
#include <QtWidgets/QApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "app/PanelsmithApp.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("TW4800 Setup");
  CPanelsmithApp app;
  // The arguments as bytes (the toolkit took its own out of argv): a file name need not be
  // valid UTF-8.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  // A second start that handed its request over has done its work; any other start that
  // ends here failed (no settings file, no application folder, no main window).
  if (!app.InitInstance(args, CPanelsmithApp::Options())) {
    app.ExitInstance();
    return app.WasSecondInstance() ? 0 : 1;
  }
  QApplication::exec();
  return app.ExitInstance();
}
