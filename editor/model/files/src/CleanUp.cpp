#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "core/TraceLog.h"
#include "files/WorkFolders.h"
#include "tw4800/paths.h"

namespace fs = std::filesystem;

namespace tw4800::config {

std::optional<FileIdentity> fileIdentity(const fs::path& p) {
  struct stat st {};
  if (p.empty() || ::lstat(p.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

// Empties `folder` but for the file `keep`; true when that file lies below it.
bool cleanUp(const fs::path& folder, const std::optional<FileIdentity>& keep) {
  bool kept = false;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    const auto type = it->symlink_status(e).type();
    if (type == fs::file_type::directory) {
      if (cleanUp(it->path(), keep)) kept = true;
      else fs::remove(it->path(), e);
    } else if (keep && fileIdentity(it->path()) == keep) {
      kept = true;
    } else {
      fs::remove(it->path(), e);  // a link goes as a link
    }
  }
  return kept;
}

}  // namespace

void cleanUpDir(const fs::path& folder, const fs::path& keep) {
  cleanUp(folder, keep.empty() ? std::nullopt : fileIdentity(keep));
}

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
