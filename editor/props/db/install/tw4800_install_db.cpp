// tw4800-install-db <application folder>
// Registers the editor's ODBC data sources in the user's odbc.ini ($ODBCINI, else
// ~/.odbc.ini; entries that are there stay as they are), builds the sample databases that are
// missing in <application folder>/Database, and fills the gallery folder with its starter
// pictures when the gallery database is new.
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

#include "InstallDatabases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <application folder>\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "tw4800-install-db: %s is not a folder\n", argv[1]);
    return 1;
  }
  const auto driver = tw4800::install::FindSqliteDriver();
  if (!driver) {
    std::fprintf(stderr, "tw4800-install-db: the SQLite ODBC driver (Debian package libsqliteodbc) "
                         "is not installed\n");
    return 1;
  }
  const auto ini = tw4800::install::UserOdbcIni();
  const auto r = tw4800::install::InstallDatabases(folder, ini, *driver);
  for (const auto& n : r.registered) std::printf("tw4800-install-db: data source %s added to %s\n", n.c_str(), ini.c_str());
  for (const auto& b : r.built) std::printf("tw4800-install-db: built %s\n", b.c_str());
  if (r.pictures) std::printf("tw4800-install-db: %d gallery pictures written\n", r.pictures);
  for (const auto& n : r.notes) std::printf("tw4800-install-db: %s\n", n.c_str());
  if (r.ok && r.registered.empty() && r.built.empty())
    std::printf("tw4800-install-db: the data sources in %s are in place\n", ini.c_str());
  for (const auto& e : r.errors) std::fprintf(stderr, "tw4800-install-db: %s\n", e.c_str());
  return r.ok ? 0 : 1;
}
