// TW4800Setup: the configuration editor.
#include <QtWidgets/QApplication>

#include "app/PanelsmithApp.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("TW4800 Setup");
  CPanelsmithApp app;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  if (!app.InitInstance(args)) return app.ExitInstance(), 0;
  QApplication::exec();
  return app.ExitInstance();
}
