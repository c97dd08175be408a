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
  return app.Run(args, CPanelsmithApp::Options());
}
