// tw4800-install <application folder>
// Creates the user's settings file with the defaults of a fresh installation (existing values
// are kept) and the working folders of the application folder.
#include <cstdio>
#include <filesystem>

#include "core/FileVersionInfo.h"
#include "install_defaults.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <application folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path app(argv[1]);
  std::error_code ec;
  if (!std::filesystem::is_directory(app, ec)) {
    std::fprintf(stderr, "tw4800-install: %s is not a folder\n", argv[1]);
    return 1;
  }
  const std::string version = CFileVersionInfo().GetProductVersion();
  tw4800::SettingsStore store{std::string_view(version)};
  const auto r = tw4800::install::Install(app, store);
  for (const auto& e : r.errors) std::fprintf(stderr, "tw4800-install: %s\n", e.c_str());
  std::printf("tw4800-install: settings %s (%d value(s) added), %d folder(s) created in %s\n",
              store.file().c_str(), r.settingsWritten, r.foldersCreated, app.c_str());
  return r.ok ? 0 : 1;
}
