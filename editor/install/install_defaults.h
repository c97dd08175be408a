// The installation step: the settings file with the values a fresh installation needs, and
// the working folders of the application folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tw4800/settings_store.h"

namespace tw4800::install {

struct DefaultSetting {
  const char* name;
  std::uint32_t value;
};

// Every value a fresh installation writes, in one list.
const std::vector<DefaultSetting>& DefaultSettings();

// The working folders below the application folder.
const std::vector<std::filesystem::path>& WorkingFolders();

struct Result {
  bool ok = true;
  int settingsWritten = 0;  // values that were missing and got their default
  int foldersCreated = 0;
  std::vector<std::string> errors;
};

// Creates the settings file when missing and writes each default that is missing (existing
// values are kept), then creates the working folders that are missing.
Result Install(const std::filesystem::path& applicationFolder, tw4800::SettingsStore& store);

}  // namespace tw4800::install
