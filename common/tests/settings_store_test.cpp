#include "tw4800/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tw4800/paths.h"

namespace fs = std::filesystem;
using tw4800::SettingsStore;

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tw4800-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SettingsStoreTest, NeverCreatesTheFileUnlessAsked) {
  SettingsStore s(dir / "Settings.ini");
  EXPECT_FALSE(s.exists());
  EXPECT_FALSE(s.writeDword("Show Grid", 1));
  EXPECT_FALSE(fs::exists(s.file()));
  EXPECT_FALSE(s.readDword("Show Grid"));
  EXPECT_TRUE(s.writeDword("Show Grid", 1, true));
  EXPECT_EQ(s.readDword("Show Grid"), 1u);
}

TEST_F(SettingsStoreTest, ReadsEveryChangeAfresh) {
  SettingsStore a(dir / "Settings.ini"), b(dir / "Settings.ini");
  ASSERT_TRUE(a.writeDword("Connection", 3, true));
  EXPECT_EQ(b.readDword("Connection"), 3u);
  std::ofstream(dir / "Settings.ini", std::ios::app) << "Log Level=40\r\n";
  EXPECT_EQ(a.readDword("Log Level"), 40u);
  EXPECT_EQ(a.readDword("Connection"), 3u);
}

TEST_F(SettingsStoreTest, KeepsStringsWithAwkwardCharacters) {
  SettingsStore s(dir / "Settings.ini");
  const std::string text = "p\"a=ss\\w\nord";
  ASSERT_TRUE(s.writeString("Gallery Password", text, true));
  ASSERT_TRUE(s.writeDword("Welcome", 0xFFFFFFFFu));
  EXPECT_EQ(s.readString("Gallery Password"), text);
  EXPECT_EQ(s.readDword("Welcome"), 0xFFFFFFFFu);
  EXPECT_FALSE(s.readDword("Gallery Password"));  // a string is not a number
  EXPECT_FALSE(s.writeDword("bad=name", 1));
}

TEST(SettingsStorePath, FollowsTheConfigurationFolder) {
  ::setenv("XDG_CONFIG_HOME", "/tmp/tw-config", 1);
  EXPECT_EQ(SettingsStore().file(), fs::path("/tmp/tw-config/Delvian/TW4800 Setup/1, 3, 6, 0/Settings.ini"));
  ::unsetenv("XDG_CONFIG_HOME");
}
