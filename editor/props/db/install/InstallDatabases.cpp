/*
 * Registers the application's ODBC data sources in an odbc.ini and builds the SQLite files behind
 * them. InstallDatabases first appends the entries that the ini lacks, then reads the ini again
 * and works from what it now says, so registration has to come before building. BuildDatabase runs
 * the scripts of one source into a temporary file and renames it when complete. Problems with a
 * single source are collected in the DbResult and the loop goes on; only a failed write of the ini
 * ends the run early.
 */
#include "InstallDatabases.h"

#include <cstdlib>
#include <system_error>

#include "db/Database.h"
#include "db/SqlScript.h"
#include "tw4800/paths.h"

namespace tw4800::install {

namespace fs = std::filesystem;

// An empty variable counts as unset. With neither ODBCINI nor HOME the result is "./.odbc.ini",
// relative to the working directory.
fs::path UserOdbcIni() {
  if (const char* e = std::getenv("ODBCINI"); e && *e) return e;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".odbc.ini";
}

namespace {
// Stripping '\r' lets files with CRLF line ends parse like the others.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
}  // namespace

// Section and key names are case-sensitive here. A repeated section is merged into the first, and
// the last value of a repeated key wins.
std::map<std::string, std::map<std::string, std::string>> ParseOdbcIni(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> out;
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      // Creates the section even if no key follows, so a bare header already counts as an existing
      // entry.
      out[section];
      continue;
    }
    // Splits at the first '=', so "A = b=c" gives key "A" and value "b=c". Lines before the first
    // section are dropped.
    const size_t eq = line.find('=');
    if (!section.empty() && eq != std::string::npos)
      out[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  return out;
}

std::optional<std::string> FindSqliteDriver() {
  std::vector<fs::path> inis;
  if (const char* e = std::getenv("ODBCINSTINI"); e && *e) {
    const char* sys = std::getenv("ODBCSYSINI");
    // An absolute ODBCINSTINI replaces the folder in front of it, by the rule of the path
    // operator.
    inis.push_back(fs::path(sys && *sys ? sys : "/etc") / e);
  }
  if (const char* sys = std::getenv("ODBCSYSINI"); sys && *sys)
    inis.push_back(fs::path(sys) / "odbcinst.ini");
  inis.push_back("/etc/odbcinst.ini");
  for (const auto& ini : inis) {
    if (auto text = tw4800::paths::readFile(ini, 1 << 20)) {
      if (ParseOdbcIni(*text).count("SQLite3")) return std::string("SQLite3");
    }
  }
  // Without a named entry the library's full path serves as the driver.
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                          "/usr/lib64/odbc", "/usr/lib/odbc", "/usr/local/lib/odbc"}) {
    const fs::path lib = fs::path(dir) / "libsqlite3odbc.so";
    std::error_code ec;
    if (fs::exists(lib, ec)) return lib.string();
  }
  return std::nullopt;
}

// The list keeps pointers to the script strings, so the script functions must return references to
// strings that live as long as the program. Scripts run in the order given: the gallery's schema
// before its starter rows.
const std::vector<DataSource>& DataSources() {
  static const std::vector<DataSource> list = {
      {"TW4800DAT", std::string(kOurDescription) + " IR-code database (TW4800)", "TW4800DAT.sqlite",
       {&IrSampleScript()}, false},
      {"LXA720DAT", std::string(kOurDescription) + " IR-code database (LXA720)", "LXA720DAT.sqlite",
       {&IrSampleScript()}, false},
      {"TW4800_EDIT_GALLERY", std::string(kOurDescription) + " bitmap gallery",
       "TW4800_EDIT_GALLERY.sqlite", {&GallerySchemaScript(), &GalleryStarterScript()}, true},
  };
  return list;
}

bool BuildDatabase(const fs::path& file, const std::string& driver,
                   const std::vector<const std::string*>& scripts, std::string* error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // The temporary file sits in the target's own folder, which keeps the rename within one file
  // system.
  auto temp = tw4800::paths::createUniqueFile(file.parent_path(), ".build-", ".sqlite");
  if (!temp) {
    if (error) *error = "cannot write into " + file.parent_path().string();
    return false;
  }
  bool ok = false;
  {
    // The inner block ends the connection before the file is renamed or removed.
    tw4800::db::CDatabase db;
    if (tw4800::db::OpenSqliteFile(db, driver, temp->string(), error)) {
      ok = true;
      for (const std::string* script : scripts) {
        if (!tw4800::db::RunSqlScript(db, *script, error)) {
          ok = false;
          break;
        }
      }
      db.Close();
    }
  }
  // Only a finished database gets the final name, because a later run takes an existing file as
  // built.
  if (ok && !tw4800::paths::renameNoReplace(*temp, file)) {
    ok = false;
    if (error) *error = "cannot put " + file.string() + " in place";
  }
  if (!ok) fs::remove(*temp, ec);
  return ok;
}

DbResult InstallDatabases(const fs::path& applicationFolder, const fs::path& ini,
                          const std::string& driver) {
  DbResult r;
  // Made absolute because the path is stored in the ini and read by programs with other working
  // directories.
  const fs::path dbFolder = fs::absolute(applicationFolder) / "Database";
  std::string text = tw4800::paths::readFile(ini, 1 << 22).value_or(std::string());
  const auto sections = ParseOdbcIni(text);

  std::string added;
  for (const auto& ds : DataSources()) {
    if (sections.count(ds.name)) continue;
    const fs::path file = dbFolder / ds.fileName;
    // Semicolons and braces have a meaning in ODBC connection strings, and a line break would end
    // the ini line.
    if (file.string().find_first_of(";{}\r\n") != std::string::npos) {
      r.ok = false;
      r.errors.push_back("the path " + file.string() + " holds a character ODBC cannot pass");
      continue;
    }
    // The description marks the entry as ours for the second pass. NoCreat keeps the driver from
    // creating an empty file on connect, which would later pass for a built database.
    added += "\n[" + ds.name + "]\nDescription=" + ds.description + "\nDriver=" + driver +
             "\nDatabase=" + file.string() + "\nNoCreat=1\n";
    r.registered.push_back(ds.name);
  }
  if (!added.empty()) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    std::error_code ec;
    const bool existed = fs::exists(ini, ec);
    const auto perms = existed ? fs::status(ini, ec).permissions() : fs::perms(0600);
    if (!ini.parent_path().empty()) fs::create_directories(ini.parent_path(), ec);
    if (!tw4800::paths::writeFileAtomic(ini, text + added)) {
      r.ok = false;
      r.errors.push_back("cannot write " + ini.string());
      return r;
    }
    fs::permissions(ini, perms, fs::perm_options::replace, ec);
  }

  const auto now = ParseOdbcIni(tw4800::paths::readFile(ini, 1 << 22).value_or(std::string()));
  for (const auto& ds : DataSources()) {
    auto it = now.find(ds.name);
    if (it == now.end()) continue;
    auto desc = it->second.find("Description");
    auto dbk = it->second.find("Database");
    // rfind at position 0 is a prefix test: "TW4800 Setup bitmap gallery" passes, "My TW4800
    // Setup" does not.
    if (desc == it->second.end() || desc->second.rfind(kOurDescription, 0) != 0 ||
        dbk == it->second.end()) {
      r.notes.push_back(ds.name + ": an entry of its own is in " + ini.string() + "; left as it is");
      continue;
    }
    // The path comes from the ini, so an entry edited to point elsewhere is built there.
    const fs::path file = dbk->second;
    std::error_code ec;
    if (fs::exists(file, ec)) continue;
    std::string error;
    if (!BuildDatabase(file, driver, ds.scripts, &error)) {
      r.ok = false;
      r.errors.push_back(ds.name + ": " + error);
      continue;
    }
    r.built.push_back(file.string());
    // Pictures are written only along with a newly built gallery, so a later run does not
    // overwrite files in an existing one.
    if (ds.gallery) {
      const fs::path folder = applicationFolder / "Gallery" / "Bitmaps";
      fs::create_directories(folder, ec);
      for (const auto& [name, bytes] : StarterPictures()) {
        if (tw4800::paths::writeFileAtomic(folder / name, bytes)) {
          fs::permissions(folder / name, fs::perms(0644), fs::perm_options::replace, ec);
          ++r.pictures;
        } else {
          r.ok = false;
          r.errors.push_back("cannot write " + (folder / name).string());
        }
      }
    }
  }
  return r;
}

}  // namespace tw4800::install
