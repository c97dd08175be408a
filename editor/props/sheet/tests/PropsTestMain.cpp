// The tests drive widgets: a widget application object on the offscreen platform.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "db/testing/OdbcTestEnv.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Private ODBC data sources for the IR-code dialog.
  tw4800::db::testing::OdbcTestEnv::Get();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
