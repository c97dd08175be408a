/*
 * Points XDG_CONFIG_HOME at a fresh temporary folder for the object's lifetime, then restores the
 * variable and removes the folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

// A temporary folder that stands in for the user's configuration folder during a test.
class ConfigHome {
 public:
  ConfigHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw4800-shell-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    m_path = tmpl;
    // The flag tells a variable that was set but empty from one that was not set.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) m_old = old, m_hadOld = true;
    setenv("XDG_CONFIG_HOME", m_path.c_str(), 1);
  }
  ~ConfigHome() {
    if (m_hadOld) setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path settingsFile(const std::string& version = "1, 3, 6, 0") const {
    return m_path / "Delvian" / "TW4800 Setup" / version / "Settings.ini";
  }

 private:
  std::filesystem::path m_path;
  std::string m_old;
  bool m_hadOld = false;
};
