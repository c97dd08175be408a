// The database part of the installation step: the ODBC data sources in the user's odbc.ini,
// the sample databases built from our SQL scripts, and the gallery's starter pictures.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tw4800::install {

// The user's data-source file: $ODBCINI, else ~/.odbc.ini.
std::filesystem::path UserOdbcIni();

// The sections of an odbc.ini text, each a map of its keys (names as written).
std::map<std::string, std::map<std::string, std::string>> ParseOdbcIni(const std::string& text);

// The SQLite ODBC driver: the "SQLite3" entry of odbcinst.ini when there is one, else the
// driver library's path; nullopt when neither is there.
std::optional<std::string> FindSqliteDriver();

// The embedded SQL scripts.
const std::string& IrSampleScript();
const std::string& GallerySchemaScript();
const std::string& GalleryStarterScript();

// The starter pictures: file name and BMP file bytes.
std::vector<std::pair<std::string, std::string>> StarterPictures();

struct DataSource {
  std::string name;         // "TW4800DAT"
  std::string description;  // starts with kOurDescription
  std::string fileName;     // database file in the application's "Database" folder
  std::vector<const std::string*> scripts;
  bool gallery = false;     // fills the gallery folder when built
};
inline constexpr const char kOurDescription[] = "TW4800 Setup";
const std::vector<DataSource>& DataSources();

struct DbResult {
  bool ok = true;
  std::vector<std::string> registered;  // data sources added to odbc.ini
  std::vector<std::string> built;       // database files built
  int pictures = 0;                     // gallery pictures written
  std::vector<std::string> notes;       // entries left as they were, and why
  std::vector<std::string> errors;
};

// Registers the data sources that `ini` lacks (existing entries stay as they are), then builds
// each of our entries' database files that is missing (through a temporary file renamed into
// place), and for a newly built gallery writes the starter pictures into
// <application>/Gallery/Bitmaps. Running it again changes nothing.
DbResult InstallDatabases(const std::filesystem::path& applicationFolder,
                          const std::filesystem::path& ini, const std::string& driver);

// Builds one SQLite database file from scripts (nothing is left behind on failure).
bool BuildDatabase(const std::filesystem::path& file, const std::string& driver,
                   const std::vector<const std::string*>& scripts, std::string* error);

}  // namespace tw4800::install
