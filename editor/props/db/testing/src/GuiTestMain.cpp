// GUI tests run offscreen with an application object of their own.
#include <QApplication>

#include <gtest/gtest.h>

#include "db/testing/OdbcTestEnv.h"

namespace {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Creates the data sources and sets ODBCINI and XDG_CONFIG_HOME before the application object
    // exists.
    tw4800::db::testing::OdbcTestEnv::Get();
    // Static because QApplication keeps a reference to argc and uses argv for its whole life.
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};
// Registered during static initialization, before the tests run; googletest owns and deletes the
// environment.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
