/*
 * Runs the store on a real file in a folder that is emptied before and removed after each fixture
 * test. Stores are built freely on the same path, since they share nothing but the file, and some
 * tests write that file directly to stand for a person or another program. Covered are creation on
 * request only, round trips of numbers and strings, the default path, the states check() reports
 * for many file contents, and writing through a link.
 */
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
  // The store ends its text with a line feed, so this appended entry starts a line of its own; its
  // CR is dropped on reading.
  std::ofstream(dir / "Settings.ini", std::ios::app) << "Log Level=40\r\n";
  EXPECT_EQ(a.readDword("Log Level"), 40u);
  EXPECT_EQ(a.readDword("Connection"), 3u);
}

TEST_F(SettingsStoreTest, KeepsStringsWithAwkwardCharacters) {
  SettingsStore s(dir / "Settings.ini");
  // Each of these could break the format: the quote and backslash need escapes, the line feed is
  // stored as \n, and the '=' stays since only the first one splits.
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
  // The path is fixed in the constructor, so the variable has to be set before the store is made.
  EXPECT_EQ(SettingsStore().file(), fs::path("/tmp/tw-config/Delvian/TW4800 Setup/1, 3, 6, 0/Settings.ini"));
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsStoreTest, TellsASettingsFileFromAnythingElse) {
  using State = SettingsStore::State;
  struct Case {
    const char* name;
    std::string bytes;  // written to the file
    fs::perms mode;
    State state;
  };
  std::string noise(4096, '\0');
  // 251 is prime and does not divide 7919, so any 251 bytes in a row hold each value from 0 to 250
  // once; the NUL among them is enough for a refusal.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u + 13u) % 251u);
  // 300 bytes without NUL, line feed or '=' but the one in the middle (or near the start).
  std::string oneLine(300, 'x');
  for (size_t i = 0; i < oneLine.size(); ++i) {
    // Values run from 1 to 255. The first is 1 + 13 = 14, a control character, so in midEquals it
    // spoils the name; earlyEquals has the plain name Ab, and the byte at index 18, 1 + 10 = 11,
    // spoils the value.
    char c = static_cast<char>(1 + (i * 7919u + 13u) % 255u);
    if (c == '\n' || c == '=') c = 'x';
    oneLine[i] = c;
  }
  std::string midEquals = oneLine, earlyEquals = "Ab" + oneLine.substr(2);
  midEquals[150] = '=';
  earlyEquals[2] = '=';
  const std::vector<Case> cases = {
      {"values", "Show Grid=1\nGallery Password=\"pw\"\n", fs::perms(0600), State::ReadWrite},
      {"comments, sections, CR LF", "; made by setup\r\n[Settings]\r\n\r\nWelcome=0\r\n",
       fs::perms(0644), State::ReadWrite},
      {"empty", "", fs::perms(0600), State::ReadWrite},
      {"read-only values", "Show Grid=1\n", fs::perms(0444), State::ReadOnly},
      {"random bytes", noise, fs::perms(0600), State::NotASettingsFile},
      {"text without values", "hello world\n", fs::perms(0600), State::NotASettingsFile},
      {"a value without a name", "=1\n", fs::perms(0600), State::NotASettingsFile},
      {"a NUL byte", std::string("Welcome=1\n\0\n", 12), fs::perms(0600), State::NotASettingsFile},
      {"random bytes with one '='", midEquals, fs::perms(0600), State::NotASettingsFile},
      {"random bytes after a name and '='", earlyEquals, fs::perms(0600), State::NotASettingsFile},
      {"a control character in a name", "Show\x01Grid=1\n", fs::perms(0600),
       State::NotASettingsFile},
      {"a control character in a comment", "; \x1b[2J\nWelcome=1\n", fs::perms(0600),
       State::NotASettingsFile},
      {"a value as a person writes it", "COM3=/dev/ttyUSB0\nLog Level= 40\t\n", fs::perms(0600),
       State::ReadWrite},
      {"quoted strings as the store writes them", "A=\"x\\\"y\\\\\"\nB=\"\x01\xff\"\nC=\"\"\n",
       fs::perms(0600), State::ReadWrite},
  };
  const fs::path file = dir / "Settings.ini";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << k.bytes;
    // Set after the writing, since a file of mode 0444 could not normally be opened for it; the
    // removal above clears such a file from the case before.
    fs::permissions(file, k.mode);
    SettingsStore s(file);
    EXPECT_EQ(s.check(), k.state);
    if (k.state == State::ReadOnly) {
      EXPECT_EQ(s.readDword("Show Grid"), 1u);
      // exists() is false for a file without write bits, and without create the write stops there.
      EXPECT_FALSE(s.writeDword("Show Grid", 0));  // never replaced
      EXPECT_EQ(s.readDword("Show Grid"), 1u);
    }
  }
  // What the store writes it takes again, whatever the strings hold.
  fs::remove(file);
  {
    SettingsStore s(file);
    // The quoted form lets control characters and 0xFF through, so strict checking accepts the
    // line.
    ASSERT_TRUE(s.writeString("Recent", std::string("a\x01\"\\\xff\nb\tc"), true));
    EXPECT_EQ(s.check(), State::ReadWrite);
  }
  fs::remove(file);
  EXPECT_EQ(SettingsStore(file).check(), State::Missing);
  fs::create_directory(file);
  EXPECT_EQ(SettingsStore(file).check(), State::NotASettingsFile);
  EXPECT_FALSE(SettingsStore(file).exists());
}

// A settings file that is a symbolic link stays one: the file it names gets the values.
TEST_F(SettingsStoreTest, WritesThroughASymbolicLink) {
  fs::create_directories(dir / "real");
  const fs::path real = dir / "real" / "Settings.ini", link = dir / "Settings.ini";
  std::ofstream(real) << "Show Grid=1\n";
  fs::permissions(real, fs::perms(0600));
  fs::create_symlink("real/Settings.ini", link);
  SettingsStore s(link);
  // exists() looks at the file behind the link, so no create argument is needed.
  ASSERT_TRUE(s.writeDword("Show Grid", 0));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "real/Settings.ini");
  EXPECT_EQ(SettingsStore(real).readDword("Show Grid"), 0u);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms(0600));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "real")) ++entries;
  EXPECT_EQ(entries, 1u);  // the scratch file was renamed over the real file
}
