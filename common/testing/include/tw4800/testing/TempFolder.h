// A private temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tw4800::config::test {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(std::string_view rel) const { return m_path / rel; }

 private:
  std::filesystem::path m_path;
};

void writeText(const std::filesystem::path& p, std::string_view text);
std::string readText(const std::filesystem::path& p);
// Relative names of every entry below `folder` (folders end in '/'), sorted.
std::string listTree(const std::filesystem::path& folder);

}  // namespace tw4800::config::test
