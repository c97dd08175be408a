/*
 * Prepares the editor's first start by filling the settings store with default values and creating
 * the working folders. Install walks two fixed lists, one of settings and one of folders, and adds
 * only what is missing, so running it again keeps the user's values. Counts and error texts are
 * gathered in one result.
 */
#include "install_defaults.h"

#include <sys/stat.h>

#include <system_error>

#include "core/Registry.h"

namespace tw4800::install {

namespace s = tw4800::editor::setting;

const std::vector<DefaultSetting>& DefaultSettings() {
  static const std::vector<DefaultSetting> list = {
      {s::kLogLevel, 0},
      {s::kWelcome, 1},
      {s::kPropertiesOpenOnStart, 0},
      {s::kGalleryOpenOnStart, 0},
      {s::kGridBorderOpenOnStart, 0},
      {s::kConnection, 0},  // no connection set up yet
      {s::kShowGrid, 0},
      {s::kShowBorder, 0},
      {s::kGridOnTop, 0},
      {s::kGridSnap, 0},
      {s::kGridColumns, 10},
      {s::kGridRows, 16},
      {s::kBorderMargin, 5},
      {s::kPropertiesX, 100},
      {s::kPropertiesY, 100},
      {s::kGalleryX, 120},
      {s::kGalleryY, 120},
      {s::kGridBorderX, 140},
      {s::kGridBorderY, 140},
      {s::kWarningDO, 1},
  };
  return list;
}

const std::vector<std::filesystem::path>& WorkingFolders() {
  static const std::vector<std::filesystem::path> list = {
      "DATA", "DATA_UPLOAD", "TW4800", std::filesystem::path("Gallery") / "Bitmaps"};
  return list;
}

Result Install(const std::filesystem::path& applicationFolder, tw4800::SettingsStore& store) {
  Result r;
  const bool existed = store.exists();
  // Both snapshots are taken before the first write, which may itself create the store.
  const auto values = store.readAll();
  for (const auto& d : DefaultSettings()) {
    if (existed && values.count(d.name)) continue;
    if (store.writeDword(d.name, d.value, /*create=*/true)) {
      ++r.settingsWritten;
    } else {
      r.ok = false;
      r.errors.push_back("cannot write " + store.file().string());
      // One failed write ends the settings, but the folders below are still tried.
      break;
    }
  }
  if (r.ok) {
    std::error_code ec;
    // Leaves the file readable and writable by its owner only.
    std::filesystem::permissions(store.file(), std::filesystem::perms(0600),
                                 std::filesystem::perm_options::replace, ec);
  }
  for (const auto& f : WorkingFolders()) {
    const auto dir = applicationFolder / f;
    std::error_code ec;
    // create_directories also returns false for a folder that already exists, so without this test
    // a repeated run would report errors.
    if (std::filesystem::is_directory(dir, ec)) continue;
    if (std::filesystem::create_directories(dir, ec)) {
      ++r.foldersCreated;
    } else {
      r.ok = false;
      r.errors.push_back("cannot create " + dir.string() + ": " + ec.message());
    }
  }
  return r;
}

}  // namespace tw4800::install
