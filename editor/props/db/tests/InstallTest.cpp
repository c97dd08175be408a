/*
 * Checks the database installer and the script splitter it relies on. The first three tests work
 * on the built-in SQL scripts and pictures alone and touch no disk. The InstallTest fixture gives
 * each test its own folder, an ini path and the driver of the shared ODBC environment; its tests
 * then run the installer or a single build there and compare the returned lists with the ini text
 * and the files left behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "InstallDatabases.h"
#include "db/Database.h"
#include "db/SqlScript.h"
#include "db/testing/OdbcTestEnv.h"
#include "tw4800/paths.h"

namespace tw4800::install {
namespace {

namespace fs = std::filesystem;

TEST(SqlScript, SplitsStatementsOutsideStringsAndComments) {
  const auto s = tw4800::db::SplitSqlScript(
      "-- head; comment\nCREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES ('a;b''c'); -- x;y\n"
      "  INSERT INTO T VALUES (2)");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], "CREATE TABLE T (A INTEGER)");
  EXPECT_EQ(s[1], "INSERT INTO T VALUES ('a;b''c')");
  EXPECT_EQ(s[2], "INSERT INTO T VALUES (2)");
}

// The check is a prefix match at position 0, so a statement passes when its text starts with
// exactly one of the two phrases, in capitals and with one space between the words.
TEST(SqlScript, ScriptsUseThePortableSubset) {
  for (const std::string* script : {&IrSampleScript(), &GallerySchemaScript(), &GalleryStarterScript()}) {
    for (const auto& st : tw4800::db::SplitSqlScript(*script)) {
      SCOPED_TRACE(st);
      EXPECT_TRUE(st.rfind("CREATE TABLE ", 0) == 0 || st.rfind("INSERT INTO ", 0) == 0);
      for (const char* word : {"AUTOINCREMENT", "IF NOT EXISTS", "PRAGMA", "[", "`", "\""})
        EXPECT_EQ(st.find(word), std::string::npos) << word;
    }
  }
}

TEST(StarterSet, EveryRowHasItsPictureAndEveryPictureItsRow) {
  std::set<std::string> rows;
  for (const auto& st : tw4800::db::SplitSqlScript(GalleryStarterScript())) {
    // Cuts the picture name out of the quoted SQL literal. With the opening quote at 30 and the
    // closing one at 39, substr(31, 8) gives bmp3.bmp.
    const auto p = st.find("'bmp");
    if (st.rfind("INSERT INTO BITMAPS", 0) == 0 && p != std::string::npos)
      rows.insert(st.substr(p + 1, st.find('\'', p + 1) - p - 1));
  }
  std::set<std::string> pictures;
  for (const auto& [name, bytes] : StarterPictures()) {
    pictures.insert(name);
    // A Windows bitmap file starts with the two letters BM.
    EXPECT_EQ(bytes.substr(0, 2), "BM");
  }
  EXPECT_EQ(rows, pictures);
  // Two empty sets would also be equal, so the count is checked as well. The set folds duplicates,
  // so a name used by two rows shows up here as a smaller number.
  EXPECT_EQ(rows.size(), 18u);
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& env = tw4800::db::testing::OdbcTestEnv::Get();
    root = env.folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run would make the installer find databases already built.
    fs::remove_all(root);
    fs::create_directories(root / "app");
    ini = root / "odbc.ini";
    driver = env.driver;
  }
  fs::path root, ini;
  std::string driver;
};

TEST_F(InstallTest, RegistersBuildsAndIsIdempotent) {
  const std::string existing = "[Other]\nDriver=Somewhere\nDatabase=/x\n";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // installer reads it.
  std::ofstream(ini) << existing;
  auto r = InstallDatabases(root / "app", ini, driver);
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.registered, (std::vector<std::string>{"TW4800DAT", "LXA720DAT", "TW4800_EDIT_GALLERY"}));
  EXPECT_EQ(r.built.size(), 3u);
  EXPECT_EQ(r.pictures, 18);
  const std::string text = tw4800::paths::readFile(ini).value();
  // New sections have to follow the user's text, which stays unchanged byte for byte.
  EXPECT_EQ(text.substr(0, existing.size()), existing);
  const auto sections = ParseOdbcIni(text);
  EXPECT_EQ(sections.at("TW4800DAT").at("NoCreat"), "1");
  EXPECT_EQ(sections.at("TW4800_EDIT_GALLERY").at("Database"),
            (fs::absolute(root / "app") / "Database" / "TW4800_EDIT_GALLERY.sqlite").string());
  EXPECT_TRUE(fs::exists(root / "app" / "Gallery" / "Bitmaps" / "bmp17.bmp"));

  // Again: nothing to add, nothing rebuilt, the user's changes stay.
  fs::remove(root / "app" / "Gallery" / "Bitmaps" / "bmp3.bmp");
  // The picture deleted just before counts as a change of the user's: the second run neither
  // copies it again nor counts it.
  r = InstallDatabases(root / "app", ini, driver);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.registered.empty());
  EXPECT_TRUE(r.built.empty());
  EXPECT_EQ(r.pictures, 0);
  EXPECT_EQ(tw4800::paths::readFile(ini).value(), text);
  EXPECT_FALSE(fs::exists(root / "app" / "Gallery" / "Bitmaps" / "bmp3.bmp"));
}

TEST_F(InstallTest, AnEntryOfTheUsersOwnIsKept) {
  const std::string existing = "[TW4800DAT]\nDriver=PostgreSQL\nServer=db.example\n";
  std::ofstream(ini) << existing;
  const auto r = InstallDatabases(root / "app", ini, driver);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.registered, (std::vector<std::string>{"LXA720DAT", "TW4800_EDIT_GALLERY"}));
  EXPECT_EQ(r.notes.size(), 1u);
  // A source that the user has pointed at another server gets no local file.
  EXPECT_FALSE(fs::exists(root / "app" / "Database" / "TW4800DAT.sqlite"));
  const auto sections = ParseOdbcIni(tw4800::paths::readFile(ini).value());
  EXPECT_EQ(sections.at("TW4800DAT").at("Driver"), "PostgreSQL");
}

TEST_F(InstallTest, AFailedBuildLeavesNoFile) {
  // The first statement succeeds and the second names a missing table, so the build fails after
  // work has begun.
  const std::string bad = "CREATE TABLE A (X INTEGER); INSERT INTO NOWHERE VALUES (1);";
  std::string error;
  EXPECT_FALSE(BuildDatabase(root / "db" / "x.sqlite", driver, {&bad}, &error));
  EXPECT_FALSE(error.empty());
  // SetUp makes no db folder, so BuildDatabase has to create it: is_empty throws on a missing
  // path. Checking the whole folder also catches leftovers under another name.
  EXPECT_TRUE(fs::is_empty(root / "db"));
}

}  // namespace
}  // namespace tw4800::install
