/*
 * Keeps the picture gallery, whose rows live in the gallery database and whose .bmp files live in
 * one folder, in step. Link rows tie categories to groups and bitmaps to categories, so most reads
 * are joins over them. A change runs in one transaction: new files are copied under a temporary
 * name and renamed into place just before the commit, and files of deleted rows go only after it.
 * The gallery connection must have been opened through Connections() beforehand; without it reads
 * give empty lists and changes fail. Failures meant for the user leave their text in m_error.
 */
#include "db/GalleryStore.h"

#include <QRegularExpression>

#include <system_error>

#include "ShellAccess.h"
#include "db/Database.h"
#include "db/GalleryRecordSets.h"
#include "tw4800/paths.h"

namespace tw4800::db {

namespace fs = std::filesystem;
using tw4800::editor::Trace;

namespace {

// Tells NewId which table needs a new id.
enum Table { kCategories, kGrpCat, kBitmaps, kCatBmp };

// A copy of the two fields that are still needed once the record set is closed or the row is
// deleted.
struct GalleryBitmap {
  long id;
  QString name;
};

// The bitmap rows with this file name, in the order of their ids.
std::vector<GalleryBitmap> BitmapsNamed(CDatabase* db, const QString& name) {
  std::vector<GalleryBitmap> out;
  CRecSetGalBitmaps rs(db);
  rs.m_strFilter = "BMP_FILENAME = ?";
  rs.m_params = {name};
  rs.m_strSort = "BMP_ID";
  if (!rs.Open()) return out;
  for (; !rs.IsEOF(); rs.MoveNext()) out.push_back({rs.m_BMP_ID, rs.m_BMP_FILENAME});
  return out;
}

// A failed read counts as "does not exist", so callers refuse to file a bitmap there. One row is
// enough for the answer.
bool CategoryExists(CDatabase* db, long category) {
  CRecSetGalCategories rs(db);
  rs.m_strFilter = "CAT_ID = ?";
  rs.m_params = {qlonglong(category)};
  rs.m_nMaxRows = 1;
  return rs.Open() && !rs.IsEOF();
}

}  // namespace

CGalleryStore::CGalleryStore(fs::path folder) : m_folder(std::move(folder)) {}

namespace {
// A static inside a function is built at its first use, so the order in which source files
// initialise their globals does not matter. An empty path stands for no override.
fs::path& DefaultFolderOverride() {
  static fs::path folder;
  return folder;
}
}  // namespace

fs::path CGalleryStore::DefaultFolder() {
  Trace("CPropShtGallery::GetPathBitmaps", 40);
  if (!DefaultFolderOverride().empty()) return DefaultFolderOverride();
  return tw4800::paths::executableDir() / "Gallery" / "Bitmaps";
}

// Affects later DefaultFolder() calls only, since a store keeps the folder it was constructed
// with. An empty path returns to the folder beside the executable.
void CGalleryStore::SetDefaultFolder(fs::path folder) { DefaultFolderOverride() = std::move(folder); }

QString CGalleryStore::FileNameFor(long id) { return QStringLiteral("bmp%1.bmp").arg(id); }

// Lower case and one to nine digits: bmp12.bmp fits, BMP12.bmp and ../bmp12.bmp do not. As no path
// separator can match, a name read from the database cannot lead out of the gallery folder.
bool CGalleryStore::IsGalleryFileName(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^bmp[0-9]{1,9}\\.bmp$"));
  return re.match(name).hasMatch();
}

// Gives nullopt for a name that is not of the gallery's form, and for one that stands for a
// folder, a link or another special file. A name with no file behind it still yields its path,
// because an import needs it as its target.
std::optional<fs::path> CGalleryStore::FilePath(const QString& name) const {
  if (!IsGalleryFileName(name)) return std::nullopt;
  fs::path p = m_folder / name.toStdString();
  std::error_code ec;
  // symlink_status looks at the link itself; status would follow it and report the file it points
  // to.
  const auto st = fs::symlink_status(p, ec);
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) return std::nullopt;
  return p;
}

// Asked anew in each operation, because the application can close or replace the connection
// between calls. A connection that is not open counts as none.
CDatabase* CGalleryStore::Db() {
  CDatabase* db = Connections().GetDatabaseGallery();
  return db && db->IsOpen() ? db : nullptr;
}

// The result is false in every case, so callers can record the reason and leave in one return
// statement.
bool CGalleryStore::Fail(std::string why) {
  Trace("CGalleryStore -> " + why, 0);
  m_error = std::move(why);
  return false;
}

// Also fit for use when no transaction is running, as after a failed BeginTrans or CommitTrans.
// The database's own error text is added in brackets.
bool CGalleryStore::RollbackAndFail(CDatabase* db, std::string why) {
  if (db->InTransaction()) db->Rollback();
  if (!db->LastError().empty()) why += " (" + db->LastError() + ")";
  return Fail(std::move(why));
}

// Takes the highest id plus one by sorting downwards and reading one row: with ids 3 and 7 the
// result is 8. An empty table gives 0, so 0 is a valid id, and -1 reports a missing connection or
// a failed read. The id of a deleted last row is given out again.
long CGalleryStore::NewId(const char* method, int level, int which) {
  Trace(std::string("CPropShtGallery::") + method, level);
  CDatabase* db = Db();
  if (!db) return -1;
  // `id` refers to a field of `rs`, which holds the row's value only after Open; passed by value
  // it would be the number from before the read.
  auto first = [](CRecordset& rs, const char* sort, const long& id) -> long {
    rs.m_strSort = sort;
    rs.m_nMaxRows = 1;
    if (!rs.Open()) return -1;
    return rs.IsEOF() ? 0 : id + 1;
  };
  switch (which) {
    case kCategories: {
      CRecSetGalCategories rs(db);
      return first(rs, "CAT_ID DESC", rs.m_CAT_ID);
    }
    case kGrpCat: {
      CRecSetGalGrpCat rs(db);
      return first(rs, "GC_ID DESC", rs.m_GC_ID);
    }
    case kBitmaps: {
      CRecSetGalBitmaps rs(db);
      return first(rs, "BMP_ID DESC", rs.m_BMP_ID);
    }
    default: {
      CRecSetGalCatBmp rs(db);
      return first(rs, "CBM_ID DESC", rs.m_CBM_ID);
    }
  }
}

long CGalleryStore::GetNewCategoryId() { return NewId("GetNewCategoryId", 40, kCategories); }
long CGalleryStore::GetNewGrpCatId() { return NewId("GetNewGrpCatId", 40, kGrpCat); }
long CGalleryStore::GetNewBitmapId() { return NewId("GetNewBitmapId", 10, kBitmaps); }
long CGalleryStore::GetNewCatBmpId() { return NewId("GetNewCatBmpId", 10, kCatBmp); }

// No connection, a failed read and a group without categories all give an empty list.
std::vector<CGalleryStore::Category> CGalleryStore::CategoriesOfGroup(int group) {
  std::vector<Category> out;
  CDatabase* db = Db();
  if (!db) return out;
  CRecSetGalJoinCategoriesGrpCat rs(db);
  rs.m_strFilter = "GC_GRP_ID = ? AND CAT_ID = GC_CAT_ID";
  rs.m_params = {group};
  rs.m_strSort = "CAT_ID";
  if (!rs.Open()) return out;
  for (; !rs.IsEOF(); rs.MoveNext()) out.push_back({rs.m_CAT_ID, rs.m_CAT_NAME});
  return out;
}

namespace {
// Expects a record set with filter and sort set but not yet opened. Rows with a foreign file name
// are traced and skipped, so callers receive only names whose form FilePath accepts.
template <typename Set>
std::vector<QString> GalleryNames(Set& rs) {
  std::vector<QString> out;
  if (!rs.Open()) return out;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    if (CGalleryStore::IsGalleryFileName(rs.m_BMP_FILENAME)) {
      out.push_back(rs.m_BMP_FILENAME);
    } else {
      Trace("CGalleryStore -> bitmap row " + std::to_string(rs.m_BMP_ID) +
                " names no gallery file; left out", 0);
    }
  }
  return out;
}
}  // namespace

std::vector<QString> CGalleryStore::BitmapsOfCategory(long category) {
  CDatabase* db = Db();
  if (!db) return {};
  CRecSetGalJoinBitmapsCatBmp rs(db);
  rs.m_strFilter = "CBM_CAT_ID = ? AND CBM_BMP_ID = BMP_ID";
  rs.m_params = {qlonglong(category)};
  rs.m_strSort = "BMP_ID";
  return GalleryNames(rs);
}

std::vector<QString> CGalleryStore::BitmapsOfGroup(int group) {
  CDatabase* db = Db();
  if (!db) return {};
  CRecSetGalJoinBitmapsCatBmpGrpCat rs(db);
  // Leads from the bitmap over its link row to the category and from there to the group.
  rs.m_strFilter = "(CBM_BMP_ID = BMP_ID) AND (CBM_CAT_ID = GC_CAT_ID) AND (GC_GRP_ID = ?)";
  rs.m_params = {group};
  rs.m_strSort = "BMP_ID";
  return GalleryNames(rs);
}

// A name may occur once per group. If the group has it already, the result is Exists, `id`
// receives the present category and m_error stays empty. On Failed `id` is untouched.
CGalleryStore::AddResult CGalleryStore::AddCategory(int group, const QString& name, long* id) {
  m_error.clear();
  CDatabase* db = Db();
  // Fail yields a bool, so the comma drops it and returns the enum value instead.
  if (!db) return Fail("no gallery connection"), AddResult::Failed;
  if (name.isEmpty() || name.startsWith(QLatin1Char(' ')) || name.size() > 254) {
    return Fail("a category name must have 1 to 254 characters and not begin with a space"),
           AddResult::Failed;
  }
  if (!db->BeginTrans()) return RollbackAndFail(db, "no transaction"), AddResult::Failed;
  {
    CRecSetGalJoinCategoriesGrpCat rs(db);
    rs.m_strFilter = "GC_GRP_ID = ? AND GC_CAT_ID = CAT_ID AND CAT_NAME = ?";
    rs.m_params = {group, name};
    rs.m_strSort = "CAT_ID";
    rs.m_nMaxRows = 1;
    if (!rs.Open()) return RollbackAndFail(db, "cannot read the categories"), AddResult::Failed;
    if (!rs.IsEOF()) {
      if (id) *id = rs.m_CAT_ID;
      // Nothing was written yet; this only ends the transaction, which would otherwise make the
      // next BeginTrans fail.
      db->Rollback();
      return AddResult::Exists;
    }
  }
  // Read inside the transaction that also inserts them. Each table counts its own ids, so the two
  // can differ.
  const long catId = GetNewCategoryId();
  const long gcId = GetNewGrpCatId();
  if (catId < 0 || gcId < 0) return RollbackAndFail(db, "no new id"), AddResult::Failed;
  CRecSetGalCategories cat(db);
  cat.m_CAT_ID = catId;
  cat.m_CAT_NAME = name;
  CRecSetGalGrpCat gc(db);
  gc.m_GC_ID = gcId;
  gc.m_GC_GRP_ID = group;
  gc.m_GC_CAT_ID = catId;
  // The || stops at the first failure, and the rollback then takes back both rows, so no category
  // is left without its group link.
  if (!cat.AddNew() || !gc.AddNew() || !db->CommitTrans()) {
    return RollbackAndFail(db, "cannot add the category"), AddResult::Failed;
  }
  if (id) *id = catId;
  return AddResult::Added;
}

// Returns false with an empty m_error for a missing connection, an unfit name, a name already
// taken and an unknown category; only database failures set a text. `group` serves just the check
// for the name.
bool CGalleryStore::RenameCategory(long category, int group, const QString& name) {
  Trace("CPropPgeGalBitmap::RenameCategory", 10);
  m_error.clear();
  CDatabase* db = Db();
  if (!db) return false;
  if (name.isEmpty() || name.startsWith(QLatin1Char(' ')) || name.size() > 254) return false;
  if (!db->BeginTrans()) return RollbackAndFail(db, "no transaction");
  {
    CRecSetGalJoinCategoriesGrpCat rs(db);
    // The category itself is not excluded, so renaming it to the name it already has in this group
    // also returns false.
    rs.m_strFilter = "CAT_ID = GC_CAT_ID AND CAT_NAME = ? AND GC_GRP_ID = ?";
    rs.m_params = {name, group};
    rs.m_nMaxRows = 1;
    if (!rs.Open()) return RollbackAndFail(db, "cannot read the categories");
    if (!rs.IsEOF()) {
      db->Rollback();
      return false;  // the group has this name already
    }
  }
  CRecSetGalCategories rs(db);
  rs.m_strFilter = "CAT_ID = ?";
  rs.m_params = {qlonglong(category)};
  if (!rs.Open() || rs.IsEOF()) {
    db->Rollback();
    return false;
  }
  rs.m_CAT_NAME = name;
  if (!rs.Update() || !db->CommitTrans()) return RollbackAndFail(db, "cannot rename the category");
  return true;
}

// With bitmap 4 in categories 1 and 2 and bitmap 5 in category 1 alone, deleting category 1
// removes the row and file of 5, while 4 loses only its link to category 1.
bool CGalleryStore::DeleteCategory(long category) {
  Trace("CPropPgeGalBitmap::DeleteCategory", 10);
  m_error.clear();
  CDatabase* db = Db();
  if (!db) return false;
  if (!db->BeginTrans()) return RollbackAndFail(db, "no transaction");
  // The bitmaps filed under this category and no other lose their rows (and then their files).
  std::vector<GalleryBitmap> doomed;
  {
    CRecSetGalJoinBitmapsCatBmp rs(db);
    rs.m_strFilter = "CBM_CAT_ID = ? AND CBM_BMP_ID = BMP_ID";
    rs.m_params = {qlonglong(category)};
    rs.m_strSort = "BMP_ID";
    if (!rs.Open()) return RollbackAndFail(db, "cannot read the category's bitmaps");
    for (; !rs.IsEOF(); rs.MoveNext()) {
      // Looks for one link of this bitmap to a different category; finding none dooms the bitmap.
      // This must happen while the links still exist, as the outer join runs over them.
      CRecSetGalCatBmp other(db);
      other.m_strFilter = "CBM_BMP_ID = ? AND CBM_CAT_ID <> ?";
      other.m_params = {qlonglong(rs.m_BMP_ID), qlonglong(category)};
      other.m_nMaxRows = 1;
      if (!other.Open()) return RollbackAndFail(db, "cannot read the bitmaps' categories");
      if (other.IsEOF()) doomed.push_back({rs.m_BMP_ID, rs.m_BMP_FILENAME});
    }
  }
  for (const auto& b : doomed) {
    CRecSetGalBitmaps rs(db);
    if (!rs.DeleteWhere("BMP_ID = ?", {qlonglong(b.id)}))
      return RollbackAndFail(db, "cannot delete a bitmap row");
  }
  CRecSetGalCatBmp cb(db);
  CRecSetGalGrpCat gc(db);
  CRecSetGalCategories cat(db);
  if (!cb.DeleteWhere("CBM_CAT_ID = ?", {qlonglong(category)}) ||
      !gc.DeleteWhere("GC_CAT_ID = ?", {qlonglong(category)}) ||
      !cat.DeleteWhere("CAT_ID = ?", {qlonglong(category)}) || !db->CommitTrans()) {
    return RollbackAndFail(db, "cannot delete the category");
  }
  // Files go only after the commit, since a rollback cannot bring a file back. If the program
  // stops in between, a stray file remains, not a row without its picture.
  for (const auto& b : doomed) {
    const auto path = FilePath(b.name);
    if (!path) {
      Trace("CGalleryStore -> bitmap row " + std::to_string(b.id) + " names no gallery file", 0);
      continue;
    }
    if (!BitmapsNamed(db, b.name).empty()) continue;  // another row still names the file
    std::error_code ec;
    // An error is not reported: the rows are gone, so the category counts as deleted.
    fs::remove(*path, ec);
  }
  return true;
}

// Copies the source to a temporary file first, then adds the bitmap row and its link in one
// transaction, and renames the file to bmp<id>.bmp before committing. The copy runs before
// BeginTrans, so no transaction is open while it lasts. `fileName` is set only on success.
bool CGalleryStore::AddBitmapFile(const fs::path& source, long category, QString* fileName) {
  CDatabase* db = Db();
  if (!db) return Fail("no gallery connection");
  std::error_code ec;
  if (!fs::is_directory(m_folder, ec)) return Fail("the gallery folder " + m_folder.string() + " is missing");
  if (!fs::is_regular_file(source, ec)) return Fail("cannot read " + source.string());
  // Made in the gallery folder itself, so that the later rename stays within one file system and
  // needs no second copy.
  auto temp = tw4800::paths::createUniqueFile(m_folder, ".import-", ".tmp");
  if (!temp) return Fail("cannot write into the gallery folder");
  fs::copy_file(source, *temp, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    // Traced before the cleanup, because the remove below overwrites `ec`.
    Trace("CPropPgeGalBitmap::OnImport -> Filecopy failure (" + std::to_string(ec.value()) + ")", 10);
    fs::remove(*temp, ec);
    return Fail("cannot copy " + source.string());
  }
  fs::permissions(*temp, fs::perms(0644), fs::perm_options::replace, ec);
  // The way out for each failure between the copy and the rename: it removes the temporary file
  // and rolls back if a transaction is running.
  auto abandon = [&](std::string why) {
    std::error_code e;
    fs::remove(*temp, e);
    return RollbackAndFail(db, std::move(why));
  };
  if (!db->BeginTrans()) return abandon("no transaction");
  if (!CategoryExists(db, category)) return abandon("the category does not exist");
  const long id = GetNewBitmapId();
  const long cbmId = GetNewCatBmpId();
  if (id < 0 || cbmId < 0) return abandon("no new id");
  const QString name = FileNameFor(id);
  const auto target = FilePath(name);
  // Ids of more than nine digits end here too, as IsGalleryFileName does not accept their names.
  if (!target) return abandon("the gallery file " + name.toStdString() + " is no plain file");
  // Such a row would have another id but share the file, so the new picture would show up under
  // the old row as well.
  if (!BitmapsNamed(db, name).empty())
    return abandon("a bitmap row names " + name.toStdString() + " already");
  CRecSetGalBitmaps bmp(db);
  bmp.m_BMP_ID = id;
  bmp.m_BMP_FILENAME = name;
  CRecSetGalCatBmp cb(db);
  cb.m_CBM_ID = cbmId;
  cb.m_CBM_CAT_ID = category;
  cb.m_CBM_BMP_ID = id;
  if (!bmp.AddNew() || !cb.AddNew()) return abandon("cannot add the bitmap rows");
  // Done before the commit, so that committed rows have their file in place. A leftover file of
  // this name that no row uses is replaced.
  fs::rename(*temp, *target, ec);
  if (ec) return abandon("cannot put " + name.toStdString() + " in place");
  // The temporary name no longer exists at this point, so `abandon` would not find the file; the
  // renamed one is removed instead.
  if (!db->CommitTrans()) {
    fs::remove(*target, ec);
    return RollbackAndFail(db, "cannot write the bitmap rows");
  }
  if (fileName) *fileName = name;
  return true;
}

bool CGalleryStore::ImportBitmap(const fs::path& source, long category, QString* fileName) {
  m_error.clear();
  return AddBitmapFile(source, category, fileName);
}

// A copy becomes a bitmap of its own, with a new id, row and file, and its name goes to `newName`.
// A move changes only link rows, keeps the file and leaves `newName` alone. If several rows bear
// the name, the one with the lowest id is moved.
bool CGalleryStore::DragBitmap(long category, const QString& fileName, bool copy, QString* newName) {
  Trace("CPropPgeGalBitmap::DragBitmap", 10);
  m_error.clear();
  CDatabase* db = Db();
  if (!db) return false;
  const auto found = BitmapsNamed(db, fileName);
  if (found.empty()) return Fail("no bitmap row names " + fileName.toStdString());
  if (copy) {
    const auto source = FilePath(fileName);
    if (!source) return Fail("bitmap row names no gallery file");
    return AddBitmapFile(*source, category, newName);
  }
  if (!db->BeginTrans()) return RollbackAndFail(db, "no transaction");
  if (!CategoryExists(db, category)) return RollbackAndFail(db, "the category does not exist");
  CRecSetGalCatBmp rs(db);
  rs.m_strFilter = "CBM_BMP_ID = ?";
  rs.m_params = {qlonglong(found.front().id)};
  rs.m_strSort = "CBM_ID";
  if (!rs.Open()) return RollbackAndFail(db, "cannot read the bitmap's categories");
  int rows = 0;
  // The update changes neither the filter column nor the sort column, so it does not disturb the
  // walk over the rows.
  for (; !rs.IsEOF(); rs.MoveNext(), ++rows) {
    rs.m_CBM_CAT_ID = category;
    if (!rs.Update()) return RollbackAndFail(db, "cannot move the bitmap");
  }
  // A bitmap without a link has nothing to redirect, and a move does not create one.
  if (rows == 0) {
    db->Rollback();
    return Fail("the bitmap is filed under no category");
  }
  if (!db->CommitTrans()) return RollbackAndFail(db, "cannot move the bitmap");
  return true;
}

// Deletes one row, the one with the lowest id, even if others bear the same name; the file then
// stays for them.
bool CGalleryStore::DeleteBitmap(const QString& fileName) {
  Trace("CPropPgeGalBitmap::DeleteBitmap", 10);
  m_error.clear();
  CDatabase* db = Db();
  if (!db) return false;
  const auto found = BitmapsNamed(db, fileName);
  if (found.empty()) return Fail("no bitmap row names " + fileName.toStdString());
  return DeleteBitmap(found.front().id);
}

bool CGalleryStore::DeleteBitmap(long bitmapId) {
  Trace("CPropPgeGalBitmap::DeleteBitmap", 10);
  m_error.clear();
  CDatabase* db = Db();
  if (!db) return false;
  if (!db->BeginTrans()) return RollbackAndFail(db, "no transaction");
  // The file name has to be read before the row is deleted, as it is needed after the commit.
  std::vector<GalleryBitmap> rows;
  {
    CRecSetGalBitmaps rs(db);
    rs.m_strFilter = "BMP_ID = ?";
    rs.m_params = {qlonglong(bitmapId)};
    if (!rs.Open()) return RollbackAndFail(db, "cannot read the bitmap");
    for (; !rs.IsEOF(); rs.MoveNext()) rows.push_back({rs.m_BMP_ID, rs.m_BMP_FILENAME});
  }
  CRecSetGalCatBmp cb(db);
  CRecSetGalBitmaps bmp(db);
  if (!cb.DeleteWhere("CBM_BMP_ID = ?", {qlonglong(bitmapId)}) ||
      !bmp.DeleteWhere("BMP_ID = ?", {qlonglong(bitmapId)}) || !db->CommitTrans()) {
    return RollbackAndFail(db, "cannot delete the bitmap");
  }
  for (const auto& b : rows) {
    const auto path = FilePath(b.name);
    if (!path) {
      Trace("CGalleryStore -> bitmap row " + std::to_string(b.id) + " names no gallery file", 0);
      continue;
    }
    // Asked after the commit, when the deleted row no longer counts; any hit is another bitmap
    // using the file.
    if (!BitmapsNamed(db, b.name).empty()) continue;
    std::error_code ec;
    fs::remove(*path, ec);
  }
  return true;
}

}  // namespace tw4800::db
