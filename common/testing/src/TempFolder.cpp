/*
 * Makes and removes a test's private folder and reads, writes and lists files, with writeText
 * behind both ways of writing.
 */
#include "tw4800/testing/TempFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tw4800::testing {

TempFolder::TempFolder(std::string_view tag) {
  std::string tmpl = (fs::temp_directory_path() / ("tw4800-" + std::string(tag) + "-XXXXXX")).string();
  // mkdtemp overwrites the six X in place, so it needs the string's own writable buffer; m_path
  // then takes the finished name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  m_path = tmpl;
}

TempFolder::~TempFolder() {
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

std::string TempFolder::write(std::string_view name, std::string_view bytes) const {
  const fs::path p = m_path / name;
  writeText(p, bytes);
  return p.string();
}

void writeText(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string listTree(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string rel = fs::relative(it->path(), folder).generic_string();
    // is_directory follows links, so the second test keeps a link to a folder from getting the
    // slash.
    if (it->is_directory() && !it->is_symlink()) rel += "/";
    names.push_back(rel);
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (auto& n : names) out += n + "\n";
  return out;
}

}  // namespace tw4800::testing
