/*
 * Points XDG_CONFIG_HOME at a temporary folder for the object's lifetime and then puts the former
 * state back.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tw4800/testing/TempFolder.h"

// A temporary folder that stands in for the user's configuration folder during a test.
class ConfigHome {
 public:
  ConfigHome() : m_folder("shell") {
    // m_hadOld tells a variable that was unset from one that was set but empty.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old, m_hadOld = true;
    setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
  }
  // Runs before m_folder is destroyed, so the variable stops naming the folder first.
  ~ConfigHome() {
    if (m_hadOld) setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  const std::filesystem::path& path() const { return m_folder.path(); }
  std::filesystem::path settingsFile(const std::string& version = "1, 3, 6, 0") const {
    return path() / "Delvian" / "TW4800 Setup" / version / "Settings.ini";
  }

 private:
  tw4800::testing::TempFolder m_folder;
  std::string m_old;
  bool m_hadOld = false;
};
