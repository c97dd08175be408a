// Test support shared by every test program of the suite: a private temporary folder for one
// test, removed with everything in it afterwards, and small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tw4800::testing {

class TempFolder {
 public:
  // A new folder "<temp>/tw4800-<tag>-XXXXXX"; throws std::runtime_error when it cannot be made.
  explicit TempFolder(std::string_view tag = "test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(std::string_view rel) const { return m_path / rel; }
  // The path of `name` inside the folder, as a string.
  std::string file(std::string_view name) const { return (m_path / name).string(); }
  // Writes `bytes` as `name` (folders on the way are made); returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path m_path;
};

// Writes `text` as the whole file (folders on the way are made).
void writeText(const std::filesystem::path& p, std::string_view text);
// The whole file; empty when it cannot be read.
std::string readText(const std::filesystem::path& p);
// Relative names of every entry below `folder` (folders end in '/'), sorted, one a line.
std::string listTree(const std::filesystem::path& folder);

}  // namespace tw4800::testing
