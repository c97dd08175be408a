/*
 * Holds the application folder that the working paths are built from, empties folders, and writes
 * and reads the numbered fields of archive comments. The folder is shared state behind a mutex;
 * while it is empty, the executable's folder stands in.
 */
#include <cstdio>
#include <mutex>
#include <system_error>

#include "Trace.h"
#include "WorkFolders.h"
#include "tw4800/paths.h"

namespace fs = std::filesystem;

namespace tw4800::config {

namespace {
std::mutex g_folderMutex;
fs::path g_appFolder;
}  // namespace

fs::path applicationFolder() {
  std::lock_guard lock(g_folderMutex);
  return g_appFolder.empty() ? tw4800::paths::executableDir() : g_appFolder;
}

void setApplicationFolder(const fs::path& folder) {
  std::lock_guard lock(g_folderMutex);
  g_appFolder = folder;
}

fs::path dataFolder() { return applicationFolder() / "DATA"; }
fs::path dataUploadFolder() { return applicationFolder() / "DATA_UPLOAD"; }

void cleanUpDir(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so an entry that cannot be removed does not end the loop.
    std::error_code e;
    const auto type = it->symlink_status(e).type();
    if (type == fs::file_type::directory) {
      cleanUpDir(it->path());
      fs::remove(it->path(), e);
    } else {
      fs::remove(it->path(), e);  // a link goes as a link
    }
  }
}

// Reads at most three digits after the first occurrence of the key: "Type:007" with the key
// "Type:" gives 7. A missing key gives -1, a key without digits after it 0.
int commentNumber(std::string_view comment, std::string_view key) {
  if (comment.empty()) return -1;
  const size_t at = comment.find(key);
  if (at == std::string_view::npos) return -1;
  const std::string_view digits = comment.substr(at + key.size(), 3);
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string archiveComment(int type) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Type:%03d\nVersion:001.000\n", type);
  return buf;
}

}  // namespace tw4800::config
