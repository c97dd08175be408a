// The bitmap gallery: its rows in the gallery database and its files in the gallery folder.
//
// Every file name read from the database must be "bmp<N>.bmp" (N decimal) and names a plain
// file directly inside the gallery folder; any other row is refused, and nothing outside the
// folder is read, written or deleted. Every change of more than one row runs in one
// transaction; a new file is put in place only when its rows are written, and files are
// deleted only after their rows are gone, so a failed step leaves rows and files as they were.
// All operations work on the application's gallery connection and fail without one.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tw4800::db {

class CDatabase;

// Group numbers of the categories.
inline constexpr int kGroupBitmaps = 0;
inline constexpr int kGroupButtons = 1;

class CGalleryStore {
 public:
  explicit CGalleryStore(std::filesystem::path folder = DefaultFolder());

  // The application folder's "Gallery/Bitmaps" (the folder of the running program), or the
  // folder set with SetDefaultFolder (the application object's, or a test's).
  static std::filesystem::path DefaultFolder();
  static void SetDefaultFolder(std::filesystem::path folder);
  const std::filesystem::path& Folder() const { return m_folder; }

  static QString FileNameFor(long id);  // "bmp<id>.bmp"
  static bool IsGalleryFileName(const QString& name);
  // The file of a gallery name inside the folder; nullopt for a name that is not a gallery
  // name or whose file is a symbolic link or no plain file (when it exists).
  std::optional<std::filesystem::path> FilePath(const QString& name) const;

  // The next free id of a table (its highest id + 1, 0 for an empty table); -1 without a
  // connection or when the table does not open.
  long GetNewCategoryId();
  long GetNewGrpCatId();
  long GetNewBitmapId();
  long GetNewCatBmpId();

  struct Category {
    long id = 0;
    QString name;
  };
  // In the order of their ids.
  std::vector<Category> CategoriesOfGroup(int group);
  // File names, in the order of their ids; rows with names that are no gallery names are left
  // out (and traced).
  std::vector<QString> BitmapsOfCategory(long category);
  std::vector<QString> BitmapsOfGroup(int group);

  enum class AddResult { Added, Exists, Failed };
  // A category named `name` in `group`; `id` gets the new (or the existing) category's id.
  AddResult AddCategory(int group, const QString& name, long* id);
  // Refused (false) when the group has the name already or the category does not exist.
  bool RenameCategory(long category, int group, const QString& name);
  // The category, its group rows, its bitmaps' rows and then their files.
  bool DeleteCategory(long category);
  // Copies `source` into the folder as a new bitmap of `category`; `fileName` gets its name.
  bool ImportBitmap(const std::filesystem::path& source, long category, QString* fileName);
  // Files the bitmap named `fileName` under `category` (move) or copies it there as a new
  // bitmap (copy; `newName` gets the copy's name). True when it was done.
  bool DragBitmap(long category, const QString& fileName, bool copy, QString* newName = nullptr);
  bool DeleteBitmap(const QString& fileName);
  bool DeleteBitmap(long bitmapId);

  // Why the last operation failed (empty when it has nothing to say).
  const std::string& LastError() const { return m_error; }

 private:
  CDatabase* Db();
  long NewId(const char* method, int level, int which);
  bool Fail(std::string why);
  bool RollbackAndFail(CDatabase* db, std::string why);
  // Adds a bitmap row and its category row for a new file copied from `source` (one
  // transaction); the file goes into place before the commit and is removed when it fails.
  bool AddBitmapFile(const std::filesystem::path& source, long category, QString* fileName);

  std::filesystem::path m_folder;
  std::string m_error;
};

}  // namespace tw4800::db
