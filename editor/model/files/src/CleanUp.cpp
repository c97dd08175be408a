#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "shell/TraceLog.h"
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

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool isOwnTopLevelName(std::string_view name) {
  const std::string n = lowerAscii(name);
  return n == kXmlFileName || n == kCfFileName || n == kBinFileName || n == kUploadArchiveName;
}

// "Bitmap_id<n>.bmp", the writer's and the translator's name of a bitmap file.
bool isOwnBitmapName(std::string_view name) {
  const std::string n = lowerAscii(name);
  constexpr std::string_view prefix = "bitmap_id", suffix = ".bmp";
  if (n.size() <= prefix.size() + suffix.size() || !n.starts_with(prefix) || !n.ends_with(suffix)) return false;
  for (size_t i = prefix.size(); i < n.size() - suffix.size(); ++i)
    if (n[i] < '0' || n[i] > '9') return false;
  return true;
}

// Removes the entry unless it is the file to keep; a link goes as a link, a folder never.
void removeOwn(const fs::directory_entry& e, const std::optional<FileIdentity>& keep) {
  std::error_code ec;
  if (e.symlink_status(ec).type() == fs::file_type::directory) return;
  if (keep && fileIdentity(e.path()) == keep) return;
  fs::remove(e.path(), ec);
}

}  // namespace

bool isWorkFile(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& p : relative) parts.push_back(p.string());
  if (parts.size() == 1) return isOwnTopLevelName(parts[0]) || lowerAscii(parts[0]) == lowerAscii(kBitmapsFolder);
  return parts.size() == 2 && lowerAscii(parts[0]) == lowerAscii(kBitmapsFolder) && isOwnBitmapName(parts[1]);
}

void cleanUpDir(const fs::path& folder, const fs::path& keep) {
  const auto kept = keep.empty() ? std::nullopt : fileIdentity(keep);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code e;
    if (isOwnTopLevelName(name)) {
      removeOwn(*it, kept);
    } else if (lowerAscii(name) == lowerAscii(kBitmapsFolder) &&
               it->symlink_status(e).type() == fs::file_type::directory) {
      for (fs::directory_iterator b(it->path(), e), bend; !e && b != bend; b.increment(e))
        if (isOwnBitmapName(b->path().filename().string())) removeOwn(*b, kept);
      fs::remove(it->path(), e);  // only when nothing else is left in it
    }
  }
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
