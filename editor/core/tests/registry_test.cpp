/*
 * Checks CRegistry against real settings files under a temporary configuration folder, and then
 * the compiled-in version texts. The fixture starts without a settings file, so tests that need
 * one call CreateKey first. Several tests use a SettingsStore on the same path as a second party
 * that changes or reads the file behind CRegistry's back. Small subclasses override KeyVersion to
 * reach other keys.
 */
#include <gtest/gtest.h>

#include "core/FileVersionInfo.h"
#include "core/Registry.h"
#include "core/testing/ConfigHome.h"
#include "tw4800/settings_store.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Goes straight to the store, because SaveRegistryValue returns false while the file is missing.
  void CreateKey() { ASSERT_TRUE(tw4800::SettingsStore(home.settingsFile()).writeDword("Log Level", 0, true)); }
  // Declared before reg, so the redirected folder is in place for the whole life of reg.
  ConfigHome home;
  CRegistry reg;
};

TEST_F(RegistryTest, MissingKey) {
  EXPECT_FALSE(reg.InitRegistry());
  EXPECT_EQ(reg.GetRegistryValue("Show Grid"), 0u);
  EXPECT_FALSE(reg.SaveRegistryValue("Show Grid", 1));
  EXPECT_FALSE(std::filesystem::exists(home.settingsFile()));  // the editor never creates it
}

TEST_F(RegistryTest, ReadAndWriteAtOnce) {
  CreateKey();
  EXPECT_TRUE(reg.InitRegistry());
  EXPECT_EQ(reg.GetRegistryValue("Connection"), 0u);
  EXPECT_TRUE(reg.SaveRegistryValue("Connection", 3));
  EXPECT_EQ(tw4800::SettingsStore(home.settingsFile()).readDword("Connection"), 3u);
  // Changes made outside are seen at the next read.
  tw4800::SettingsStore(home.settingsFile()).writeDword("Connection", 7);
  EXPECT_EQ(reg.GetRegistryValue("Connection"), 7u);
}

TEST_F(RegistryTest, ToggleRule) {
  CreateKey();
  struct Case {
    std::optional<std::uint32_t> stored;
    std::uint32_t after;
  };
  // nullopt stands for a file without the value, which reads 0 and so toggles to 1. Exactly 1
  // turns to 0; 2 and 0xFFFFFFFF count as not on and become 1.
  const Case cases[] = {{std::nullopt, 1}, {1, 0}, {0, 1}, {2, 1}, {0xFFFFFFFFu, 1}};
  for (const Case& c : cases) {
    if (c.stored) reg.SaveRegistryValue("Show Grid", *c.stored);
    else {
      CreateKey();
      // Starting from a new file drops any Show Grid value, so the toggle meets a value that is
      // truly absent.
      std::filesystem::remove(home.settingsFile());
      CreateKey();
    }
    EXPECT_EQ(reg.ToggleRegistryValue("Show Grid"), c.after);
    EXPECT_EQ(reg.GetRegistryValue("Show Grid"), c.after);
    EXPECT_EQ(reg.IsOn("Show Grid"), c.after == 1);
  }
}

TEST_F(RegistryTest, KeyDeletedWhileRunning) {
  CreateKey();
  reg.SaveRegistryValue("Show Grid", 1);
  std::filesystem::remove(home.settingsFile());
  EXPECT_EQ(reg.GetRegistryValue("Show Grid"), 0u);
  // The toggle reads 0 and tries to store 1, but the save finds no file, so the old state 0 is
  // returned.
  EXPECT_EQ(reg.ToggleRegistryValue("Show Grid"), 0u);
  EXPECT_FALSE(std::filesystem::exists(home.settingsFile()));
}

TEST_F(RegistryTest, ValuesThatAreNoNumberReadZero) {
  CreateKey();
  tw4800::SettingsStore(home.settingsFile()).writeString("Grid Rows", "many");
  EXPECT_EQ(reg.GetRegistryValue("Grid Rows"), 0u);
  // The same entry still comes back whole as a string; the fallback serves only the missing
  // password value.
  EXPECT_EQ(reg.GetRegistryString("Grid Rows", "x"), "many");
  EXPECT_EQ(reg.GetRegistryString("IR Database Password", "fallback"), "fallback");
}

// Works because GetSettingsFile asks the virtual KeyVersion at every call, while the base
// constructor does not call it before version is set.
struct OtherVersion : CRegistry {
  explicit OtherVersion(std::string v) : version(std::move(v)) {}
  std::string KeyVersion() override { return version; }
  std::string version;
};

TEST_F(RegistryTest, EachProductVersionHasItsOwnKey) {
  CreateKey();
  reg.SaveRegistryValue("Grid Columns", 12);
  OtherVersion next("1, 3, 7, 0");
  EXPECT_FALSE(next.InitRegistry());
  EXPECT_EQ(next.GetRegistryValue("Grid Columns"), 0u);
  // Each text is turned into an empty path by GetSettingsFile, so both calls return false without
  // using a store.
  for (const char* bad : {"", "..", "a/b"}) {
    OtherVersion broken(bad);
    EXPECT_FALSE(broken.InitRegistry()) << bad;
    EXPECT_FALSE(broken.SaveRegistryValue("Grid Columns", 1)) << bad;
  }
}

TEST(FileVersionInfo, CompiledInTexts) {
  const CFileVersionInfo v;
  EXPECT_EQ(v.GetProductName(), "TW4800 Setup");
  EXPECT_EQ(v.GetProductVersion(), "1, 3, 6, 0");
  EXPECT_EQ(v.GetSpecialBuild(), "Baseline: BL_7887_I7_6");
  EXPECT_EQ(v.GetComments(), "");
  EXPECT_EQ(v.GetCompanyName(), "Delvian");
  EXPECT_FALSE(v.GetLegalCopyright().empty());
  EXPECT_EQ(v.GetValue("NoSuchValue"), "");
}

TEST(Registry, ProcessWideAccess) {
  struct Fake : CRegistry {
    std::string KeyVersion() override { return "fake"; }
  } fake;
  tw4800::editor::SetRegistry(&fake);
  EXPECT_EQ(&tw4800::editor::Registry(), &fake);
  // Uninstalled while fake still exists; from here on Registry() hands out its built-in object.
  tw4800::editor::SetRegistry(nullptr);
  EXPECT_NE(&tw4800::editor::Registry(), &fake);
}

}  // namespace
