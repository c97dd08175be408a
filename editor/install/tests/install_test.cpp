/*
 * Tests the installation step on real folders and a settings file, with a ConfigHome made anew in
 * each test that touches the disk. They cover a first run, a run over existing values followed by
 * a repeat, the uniqueness of the default names, and an application path that cannot hold folders.
 * Results are checked through the returned counts and through what the store, the editor's own
 * settings access and the file system then show.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "core/Registry.h"
#include "core/testing/ConfigHome.h"
#include "install_defaults.h"

namespace {

TEST(Install, FreshInstallation) {
  ConfigHome home;
  const auto app = home.path() / "app";
  std::filesystem::create_directories(app);
  tw4800::SettingsStore store(home.settingsFile());
  const auto r = tw4800::install::Install(app, store);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.settingsWritten, static_cast<int>(tw4800::install::DefaultSettings().size()));
  EXPECT_EQ(r.foldersCreated, 4);
  for (const char* f : {"DATA", "DATA_UPLOAD", "TW4800", "Gallery/Bitmaps"})
    EXPECT_TRUE(std::filesystem::is_directory(app / f)) << f;
  // The editor's settings access now finds its key and reads the defaults.
  CRegistry reg;
  EXPECT_TRUE(reg.InitRegistry());
  EXPECT_EQ(reg.GetRegistryValue("Welcome"), 1u);
  EXPECT_EQ(reg.GetRegistryValue("Warning DO"), 1u);
  EXPECT_GE(reg.GetRegistryValue("Grid Columns"), 1u);
  EXPECT_GE(reg.GetRegistryValue("Grid Rows"), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(home.settingsFile().c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Install, KeepsExistingValuesAndIsIdempotent) {
  ConfigHome home;
  const auto app = home.path() / "app";
  std::filesystem::create_directories(app / "DATA");
  tw4800::SettingsStore store(home.settingsFile());
  // Differs from the default of 1 that a fresh installation gives, so a 0 afterwards shows that
  // the value was kept.
  ASSERT_TRUE(store.writeDword("Welcome", 0, true));
  ASSERT_TRUE(store.writeDword("Connection", 4));
  ASSERT_TRUE(store.writeString("IR Database Password", "own"));
  const auto first = tw4800::install::Install(app, store);
  EXPECT_TRUE(first.ok);
  // DATA already exists, which leaves three of the four folders.
  EXPECT_EQ(first.foldersCreated, 3);
  EXPECT_EQ(store.readDword("Welcome"), 0u);
  EXPECT_EQ(store.readDword("Connection"), 4u);
  EXPECT_EQ(store.readString("IR Database Password"), "own");
  const auto second = tw4800::install::Install(app, store);
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(second.settingsWritten, 0);
  EXPECT_EQ(second.foldersCreated, 0);
}

TEST(Install, DefaultsNameEverySettingOnce) {
  std::set<std::string> names;
  for (const auto& d : tw4800::install::DefaultSettings()) EXPECT_TRUE(names.insert(d.name).second) << d.name;
  // Adding or dropping a default means changing this count too.
  EXPECT_EQ(names.size(), 20u);
}

TEST(Install, UnwritableApplicationFolderIsReported) {
  ConfigHome home;
  const auto file = home.path() / "not-a-folder";
  // A regular file stands where the folder should be, so nothing can be created below it.
  std::ofstream(file) << "x";
  tw4800::SettingsStore store(home.settingsFile());
  const auto r = tw4800::install::Install(file, store);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.errors.empty());
}

}  // namespace
