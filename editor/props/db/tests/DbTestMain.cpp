// Qt's SQL drivers are plugins, which need an application object.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "db/testing/OdbcTestEnv.h"

namespace {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Sets ODBCINI and XDG_CONFIG_HOME before the application object exists.
    tw4800::db::testing::OdbcTestEnv::Get();
    // Static because QCoreApplication keeps a reference to argc and uses argv as long as it lives.
    static int argc = 1;
    static char name[] = "db_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QCoreApplication* app_ = nullptr;
};
// Registers before the tests run; googletest takes ownership.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
