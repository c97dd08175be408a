// Test data sources: one private folder per test process holding an odbc.ini (ODBCINI points
// at it), a settings folder (XDG_CONFIG_HOME) and the SQLite database files that the data
// sources name. Tests rebuild the databases they use with Reset...().
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "InstallDatabases.h"
#include "db/Database.h"
#include "db/SqlScript.h"

namespace tw4800::db::testing {

class OdbcTestEnv {
 public:
  static OdbcTestEnv& Get() {
    static OdbcTestEnv env;
    return env;
  }

  std::filesystem::path folder;
  std::filesystem::path ini;
  std::string driver;

  std::filesystem::path IrFile() const { return folder / "ir.sqlite"; }
  std::filesystem::path LxaFile() const { return folder / "lxa.sqlite"; }
  std::filesystem::path GalleryFile() const { return folder / "gallery.sqlite"; }
  std::filesystem::path GalleryFolder() const { return folder / "app" / "Gallery" / "Bitmaps"; }

  // The sample IR-code database, then `extraSql`.
  void ResetIr(const std::string& extraSql = {}) {
    Build(IrFile(), {&tw4800::install::IrSampleScript(), &extraSql});
  }
  // The same sample as the other edition's IR-code database.
  void ResetLxa(const std::string& extraSql = {}) {
    Build(LxaFile(), {&tw4800::install::IrSampleScript(), &extraSql});
  }
  // An empty gallery (or the starter set with its pictures) and an empty gallery folder.
  void ResetGallery(bool starter = false) {
    const std::string none;
    Build(GalleryFile(), {&tw4800::install::GallerySchemaScript(),
                          starter ? &tw4800::install::GalleryStarterScript() : &none});
    std::filesystem::remove_all(GalleryFolder());
    std::filesystem::create_directories(GalleryFolder());
    if (starter) {
      for (const auto& [name, bytes] : tw4800::install::StarterPictures()) {
        std::ofstream(GalleryFolder() / name, std::ios::binary) << bytes;
      }
    }
  }
  // Runs statements on a database file directly (to damage it on purpose).
  void Exec(const std::filesystem::path& file, const std::string& sql) {
    CDatabase db;
    std::string error;
    if (!OpenSqliteFile(db, driver, file.string(), &error) || !RunSqlScript(db, sql, &error))
      throw std::runtime_error(error);
  }

 private:
  OdbcTestEnv() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw4800-db-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    folder = tmpl;
    ini = folder / "odbc.ini";
    const auto d = tw4800::install::FindSqliteDriver();
    if (!d) throw std::runtime_error("no SQLite ODBC driver");
    driver = *d;
    std::ofstream out(ini);
    auto source = [&](const char* name, const std::filesystem::path& file) {
      out << "[" << name << "]\nDriver=" << driver << "\nDatabase=" << file.string()
          << "\nNoCreat=1\n\n";
    };
    source("TW4800DAT", IrFile());
    source("LXA720DAT", LxaFile());
    source("TW4800_EDIT_GALLERY", GalleryFile());
    source("TW4800_NO_FILE", folder / "missing.sqlite");
    out.close();
    setenv("ODBCINI", ini.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    std::filesystem::create_directories(folder / "config");
  }
  ~OdbcTestEnv() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  void Build(const std::filesystem::path& file, std::initializer_list<const std::string*> scripts) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::string error;
    if (!tw4800::install::BuildDatabase(file, driver, scripts, &error))
      throw std::runtime_error(error);
  }
};

}  // namespace tw4800::db::testing
