/*
 * Tests the gallery store against a real SQLite file and a real picture folder. Each test starts
 * from an empty gallery that Reset builds and connects; some then damage the database or the
 * folder through OdbcTestEnv to make a chosen step fail. ExpectConsistent compares rows with files
 * afterwards, which shows whether a failed or finished operation left one without the other.
 */
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "db/Database.h"
#include "db/GalleryStore.h"
#include "db/testing/OdbcTestEnv.h"
#include "tw4800/paths.h"

namespace tw4800::db {
namespace {

namespace fs = std::filesystem;
using testing::OdbcTestEnv;

// An unreadable file gives a marker text, so a comparison fails with a clear message.
std::string ReadAll(const fs::path& p) { return tw4800::paths::readFile(p).value_or("<none>"); }

class GalleryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(false); }
  void TearDown() override { Connections().CloseDatabaseGallery(); }
  // The order matters: the connection is closed before its file is deleted and rebuilt, and the
  // damage is done before the new connection opens. The sample picture lies outside the gallery
  // folder, so that folder stays empty.
  void Reset(bool starter, const std::string& damage = {}) {
    Connections().CloseDatabaseGallery();
    env.ResetGallery(starter);
    if (!damage.empty()) env.Exec(env.GalleryFile(), damage);
    ASSERT_NE(Connections().OpenDatabaseGallery(GalleryConnectString()), nullptr);
    source = env.folder / "picture.bmp";
    std::ofstream(source, std::ios::binary) << "BM-picture-bytes";
  }
  // Runs a query on the gallery connection and gives its first column of every row.
  std::vector<QString> Column(const QString& sql) {
    std::vector<QString> out;
    QSqlQuery q(Connections().GetDatabaseGallery()->Handle());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    while (q.next()) out.push_back(q.value(0).toString());
    return out;
  }
  // COUNT(*) gives one row even for an empty table, so a query that succeeds has an element 0.
  int Count(const char* table) {
    return Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))[0].toInt();
  }
  // Rows and files agree: every bitmap row has its file, every gallery file its row, every
  // filing names a bitmap and a category, every category has its group.
  void ExpectConsistent() {
    // The files named by rows are gathered first, so the second loop can find files that no row
    // names.
    std::set<std::string> named;
    for (const QString& n : Column("SELECT BMP_FILENAME FROM BITMAPS")) {
      named.insert(n.toStdString());
      EXPECT_TRUE(fs::exists(env.GalleryFolder() / n.toStdString())) << n.toStdString();
    }
    for (const auto& e : fs::directory_iterator(env.GalleryFolder()))
      EXPECT_TRUE(named.count(e.path().filename().string())) << e.path();
    // These queries select the offending rows, so an empty result is the good case.
    EXPECT_TRUE(Column("SELECT CBM_ID FROM CAT_BMP WHERE CBM_BMP_ID NOT IN (SELECT BMP_ID FROM "
                       "BITMAPS) OR CBM_CAT_ID NOT IN (SELECT CAT_ID FROM CATEGORIES)").empty());
    EXPECT_TRUE(Column("SELECT CAT_ID FROM CATEGORIES WHERE CAT_ID NOT IN (SELECT GC_CAT_ID FROM "
                       "GRP_CAT)").empty());
    EXPECT_TRUE(Column("SELECT BMP_ID FROM BITMAPS WHERE BMP_ID NOT IN (SELECT CBM_BMP_ID FROM "
                       "CAT_BMP)").empty());
  }
  // Expects a new name; one already in the group gives Exists and fails the test.
  long AddCategory(const QString& name, int group = kGroupBitmaps) {
    long id = -1;
    EXPECT_EQ(store.AddCategory(group, name, &id), CGalleryStore::AddResult::Added);
    return id;
  }

  OdbcTestEnv& env = OdbcTestEnv::Get();
  // Constructed before SetUp opens the connection and kept across each Reset, which replaces that
  // connection.
  CGalleryStore store{OdbcTestEnv::Get().GalleryFolder()};
  fs::path source;
};

// Ids start at 0, so 0 is a real id and not a sign of failure. The file name carries the bitmap
// id: ids 0 and 1 give bmp0.bmp and bmp1.bmp.
TEST_F(GalleryStoreTest, AnEmptyGalleryStartsAtIdZeroAndReusesTheHighestId) {
  EXPECT_EQ(store.GetNewCategoryId(), 0);
  EXPECT_EQ(store.GetNewBitmapId(), 0);
  const long cat = AddCategory("Arrows");
  EXPECT_EQ(cat, 0);
  QString name;
  ASSERT_TRUE(store.ImportBitmap(source, cat, &name)) << store.LastError();
  EXPECT_EQ(name, "bmp0.bmp");
  EXPECT_EQ(ReadAll(env.GalleryFolder() / "bmp0.bmp"), "BM-picture-bytes");
  ASSERT_TRUE(store.ImportBitmap(source, cat, &name));
  EXPECT_EQ(name, "bmp1.bmp");
  EXPECT_EQ(store.BitmapsOfCategory(cat), (std::vector<QString>{"bmp0.bmp", "bmp1.bmp"}));
  ExpectConsistent();
  // Removes the highest id, so the next import gets id 1 and the name bmp1.bmp again. That works
  // only if the old file is gone too.
  ASSERT_TRUE(store.DeleteBitmap(QStringLiteral("bmp1.bmp")));
  EXPECT_FALSE(fs::exists(env.GalleryFolder() / "bmp1.bmp"));
  ExpectConsistent();
  ASSERT_TRUE(store.ImportBitmap(source, cat, &name));
  EXPECT_EQ(name, "bmp1.bmp");
  ExpectConsistent();
}

// The names hold quotes, a statement separator, LIKE wildcards and a non-ASCII letter. Each must
// be stored unchanged and found again by an exact match.
TEST_F(GalleryStoreTest, HostileCategoryNamesAreJustNames) {
  const QString names[] = {"x'); DROP TABLE BITMAPS; --", "O'Brien", "a\"b", "100% _x_",
                           QString::fromUtf8("Caf\xc3\xa9")};
  for (const QString& n : names) {
    SCOPED_TRACE(n.toStdString());
    const long id = AddCategory(n);
    long again = -1;
    EXPECT_EQ(store.AddCategory(kGroupBitmaps, n, &again), CGalleryStore::AddResult::Exists);
    // Exists also hands back the id of the category that has the name.
    EXPECT_EQ(again, id);
  }
  // The same name in the other group is another category.
  AddCategory("O'Brien", kGroupButtons);
  std::vector<QString> stored;
  for (const auto& c : store.CategoriesOfGroup(kGroupBitmaps)) stored.push_back(c.name);
  // Compares order as well: the categories come back as they were added, and the one of the button
  // group is not among them.
  EXPECT_EQ(stored, std::vector<QString>(std::begin(names), std::end(names)));
  EXPECT_EQ(Count("BITMAPS"), 0);  // the table is still there
  // Index 1 is O'Brien, so the rename replaces one quoted name with another.
  const long k = store.CategoriesOfGroup(kGroupBitmaps)[1].id;
  EXPECT_TRUE(store.RenameCategory(k, kGroupBitmaps, "it's 'quoted'"));
  EXPECT_EQ(Column(QStringLiteral("SELECT CAT_NAME FROM CATEGORIES WHERE CAT_ID = %1").arg(k))[0],
            "it's 'quoted'");
  ExpectConsistent();
}

TEST_F(GalleryStoreTest, RenameToANameOfTheGroupIsRefused) {
  const long a = AddCategory("Alpha");
  AddCategory("Beta");
  EXPECT_FALSE(store.RenameCategory(a, kGroupBitmaps, "Beta"));
  EXPECT_TRUE(store.RenameCategory(a, kGroupButtons, "Beta"));  // the other group has none
  // No category has id 999, so there is no row to rename.
  EXPECT_FALSE(store.RenameCategory(999, kGroupBitmaps, "Gamma"));
  EXPECT_FALSE(store.RenameCategory(a, kGroupBitmaps, " leading space"));
}

// Ids run across categories: A gets bmp0 and bmp1, B gets bmp2. Deleting A must therefore leave
// exactly bmp2.
TEST_F(GalleryStoreTest, DeleteCategoryTakesItsBitmapsAndLeavesOthers) {
  const long a = AddCategory("A"), b = AddCategory("B");
  QString n;
  ASSERT_TRUE(store.ImportBitmap(source, a, &n));
  ASSERT_TRUE(store.ImportBitmap(source, a, &n));
  ASSERT_TRUE(store.ImportBitmap(source, b, &n));
  ASSERT_TRUE(store.DeleteCategory(a));
  EXPECT_EQ(store.BitmapsOfCategory(b), std::vector<QString>{"bmp2.bmp"});
  EXPECT_EQ(store.CategoriesOfGroup(kGroupBitmaps).size(), 1u);
  EXPECT_FALSE(fs::exists(env.GalleryFolder() / "bmp0.bmp"));
  EXPECT_TRUE(fs::exists(env.GalleryFolder() / "bmp2.bmp"));
  ExpectConsistent();
}

// The last flag of DragBitmap chooses between moving (false) and copying (true). A move changes
// only the filing, while a copy makes a new bitmap with its own row and file.
TEST_F(GalleryStoreTest, MoveAndCopyBetweenCategories) {
  const long a = AddCategory("A"), b = AddCategory("B");
  QString n;
  ASSERT_TRUE(store.ImportBitmap(source, a, &n));
  // Succeeds without filing the bitmap a second time.
  EXPECT_TRUE(store.DragBitmap(a, "bmp0.bmp", false));  // onto its own category
  EXPECT_EQ(store.BitmapsOfCategory(a), std::vector<QString>{"bmp0.bmp"});
  EXPECT_TRUE(store.DragBitmap(b, "bmp0.bmp", false));
  EXPECT_TRUE(store.BitmapsOfCategory(a).empty());
  EXPECT_EQ(store.BitmapsOfCategory(b), std::vector<QString>{"bmp0.bmp"});
  QString copy;
  // At this point bmp0 is filed under B only; the copy takes the next id, 1, and goes to A.
  EXPECT_TRUE(store.DragBitmap(a, "bmp0.bmp", true, &copy));
  EXPECT_EQ(copy, "bmp1.bmp");
  EXPECT_EQ(ReadAll(env.GalleryFolder() / "bmp1.bmp"), "BM-picture-bytes");
  EXPECT_EQ(store.BitmapsOfCategory(a), std::vector<QString>{"bmp1.bmp"});
  EXPECT_EQ(store.BitmapsOfGroup(kGroupBitmaps), (std::vector<QString>{"bmp0.bmp", "bmp1.bmp"}));
  EXPECT_FALSE(store.DragBitmap(a, "bmp7.bmp", false));  // no such bitmap
  EXPECT_FALSE(store.DragBitmap(77, "bmp0.bmp", false));  // no such category
  // The two refused drags must not have taken bmp0 out of B.
  EXPECT_EQ(store.BitmapsOfCategory(b), std::vector<QString>{"bmp0.bmp"});
  ExpectConsistent();
}

TEST_F(GalleryStoreTest, RowsNamingPathsOutsideTheFolderAreRefused) {
  const long a = AddCategory("A");
  const fs::path outside = env.folder / "app" / "outside.bmp";  // two levels above the folder's files
  std::ofstream(outside) << "keep me";
  // The link has an ordinary name inside the folder, so the name alone doesn't reveal that it
  // leads elsewhere.
  fs::create_symlink(outside, env.GalleryFolder() / "bmp6.bmp");
  // Written directly to the database, past the store. Category 0 is the one just added, since the
  // first id in an empty gallery is 0.
  env.Exec(env.GalleryFile(),
           "INSERT INTO BITMAPS (BMP_ID, BMP_FILENAME) VALUES (5, '../outside.bmp');"
           "INSERT INTO CAT_BMP (CBM_ID, CBM_CAT_ID, CBM_BMP_ID) VALUES (5, 0, 5);"
           "INSERT INTO BITMAPS (BMP_ID, BMP_FILENAME) VALUES (6, 'bmp6.bmp');"
           "INSERT INTO CAT_BMP (CBM_ID, CBM_CAT_ID, CBM_BMP_ID) VALUES (6, 0, 6);"
           "INSERT INTO BITMAPS (BMP_ID, BMP_FILENAME) VALUES (7, '/etc/passwd');"
           "INSERT INTO CAT_BMP (CBM_ID, CBM_CAT_ID, CBM_BMP_ID) VALUES (7, 0, 7);");
  // Listing goes by the name, so the link still appears while the two names with a path are left
  // out. FilePath below also looks at the file and refuses the link.
  EXPECT_EQ(store.BitmapsOfCategory(a), std::vector<QString>{"bmp6.bmp"});
  EXPECT_FALSE(store.FilePath("../outside.bmp"));
  EXPECT_FALSE(store.FilePath("bmp6.bmp"));  // a link
  EXPECT_FALSE(store.DragBitmap(a, "../outside.bmp", true));
  EXPECT_FALSE(store.DragBitmap(a, "bmp6.bmp", true));
  EXPECT_TRUE(store.DeleteBitmap(QStringLiteral("../outside.bmp")));  // rows go, no file is touched
  // Takes the rows of bitmaps 6 and 7 with the category; the link and its target must both
  // survive.
  EXPECT_TRUE(store.DeleteCategory(a));
  EXPECT_EQ(ReadAll(outside), "keep me");
  EXPECT_TRUE(fs::is_symlink(env.GalleryFolder() / "bmp6.bmp"));
  EXPECT_TRUE(fs::exists("/etc/passwd"));
  EXPECT_EQ(Count("BITMAPS"), 0);
  EXPECT_EQ(Count("CAT_BMP"), 0);
}

TEST_F(GalleryStoreTest, AFailedStepLeavesRowsAndFilesAsTheyWere) {
  // Import: the second row cannot be written, so neither row nor file stays.
  {
    const long a = AddCategory("A");
    // The BITMAPS row can still be written but its filing can't, which makes the import fail
    // halfway.
    env.Exec(env.GalleryFile(), "DROP TABLE CAT_BMP;");
    QString n;
    EXPECT_FALSE(store.ImportBitmap(source, a, &n));
    EXPECT_EQ(Count("BITMAPS"), 0);
    EXPECT_TRUE(fs::is_empty(env.GalleryFolder()));
  }
  // A category without its group row is never left behind.
  Reset(false, "DROP TABLE GRP_CAT;");
  long id = -1;
  // The category row can be written but its group row can't, so the first must be undone.
  EXPECT_EQ(store.AddCategory(kGroupBitmaps, "A", &id), CGalleryStore::AddResult::Failed);
  EXPECT_EQ(Count("CATEGORIES"), 0);
  // Delete of a category whose last step fails: the files stay with their rows.
  Reset(true);
  env.Exec(env.GalleryFile(),  // a view reads like the table but refuses deletes
           "CREATE TABLE CATS (CAT_ID INTEGER, CAT_NAME VARCHAR(255));"
           "INSERT INTO CATS SELECT CAT_ID, CAT_NAME FROM CATEGORIES; DROP TABLE CATEGORIES;"
           "CREATE VIEW CATEGORIES AS SELECT CAT_ID, CAT_NAME FROM CATS;");
  // The bitmap rows can be deleted before the view refuses, so the count of 18 below shows that
  // they were restored.
  EXPECT_FALSE(store.DeleteCategory(0));
  EXPECT_EQ(Count("BITMAPS"), 18);
  ExpectConsistent();
  // A copy into a missing folder writes no row.
  Reset(true);
  // With the folder renamed, the copy finds neither its source nor its target; it is named back so
  // that files and rows can be compared.
  fs::rename(env.GalleryFolder(), env.folder / "moved");
  EXPECT_FALSE(store.DragBitmap(1, "bmp0.bmp", true));
  fs::rename(env.folder / "moved", env.GalleryFolder());
  EXPECT_EQ(Count("BITMAPS"), 18);
  ExpectConsistent();
}

// The store was made earlier and now finds its connection closed. Calls report failure through -1,
// Failed, false or an empty list, and the import must not leave a file behind.
TEST_F(GalleryStoreTest, WithoutAConnectionNothingHappens) {
  Connections().CloseDatabaseGallery();
  long id = 0;
  EXPECT_EQ(store.GetNewBitmapId(), -1);
  EXPECT_EQ(store.AddCategory(kGroupBitmaps, "A", &id), CGalleryStore::AddResult::Failed);
  EXPECT_FALSE(store.ImportBitmap(source, 0, nullptr));
  EXPECT_FALSE(store.DeleteCategory(0));
  EXPECT_TRUE(store.CategoriesOfGroup(kGroupBitmaps).empty());
  EXPECT_TRUE(fs::is_empty(env.GalleryFolder()));
}

}  // namespace
}  // namespace tw4800::db
