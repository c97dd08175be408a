/*
 * Decides by name which entries of the work folders belong to the program, and removes them
 * without touching files still in use. Files to keep are compared by device and inode, so a
 * differently spelled path or a link to an open document still matches. Scratch files are judged
 * separately: the writer's pid is read out of the file name, and the file goes once that process
 * has ended. The last two functions read and build the text comment that carries an archive's type
 * number.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "core/TraceLog.h"
#include "files/WorkFolders.h"
#include "model/DocBase.h"
#include "tw4800/paths.h"

namespace fs = std::filesystem;
using tw4800::editor::Trace;

namespace tw4800::config {

// Uses lstat, so a link yields its own identity and not that of the file it names. An empty path
// and a failed lstat both give nullopt.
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

// Only the given name is lowered, so the constants must be lower case themselves to match.
bool isOwnTopLevelName(std::string_view name) {
  const std::string n = lowerAscii(name);
  return n == kXmlFileName || n == kCfFileName || n == kBinFileName || n == kUploadArchiveName;
}

// "Bitmap_id<n>.bmp", the writer's and the translator's name of a bitmap file.
bool isOwnBitmapName(std::string_view name) {
  const std::string n = lowerAscii(name);
  constexpr std::string_view prefix = "bitmap_id", suffix = ".bmp";
  // The two fixed parts take 9 + 4 = 13 characters, so "<=" demands at least one digit:
  // "Bitmap_id7.bmp" has 14 and passes, "Bitmap_id.bmp" has 13 and fails.
  if (n.size() <= prefix.size() + suffix.size() || !n.starts_with(prefix) || !n.ends_with(suffix))
    return false;
  for (size_t i = prefix.size(); i < n.size() - suffix.size(); ++i)
    if (n[i] < '0' || n[i] > '9') return false;
  return true;
}

// The files no clean-up removes: `keep` and every document's file, each as named and as its
// links lead.
std::vector<FileIdentity> keptFiles(const fs::path& keep) {
  std::vector<fs::path> files = {keep};
  for (const std::string& f : CDocBase::DocumentFiles()) files.emplace_back(f);
  std::vector<FileIdentity> out;
  for (const fs::path& f : files) {
    if (f.empty()) continue;
    if (auto id = fileIdentity(f)) out.push_back(*id);
    if (auto real = tw4800::paths::followLinks(f))
      if (auto id = fileIdentity(*real)) out.push_back(*id);
  }
  return out;
}

// Removes the entry unless it is a file to keep; a link goes as a link, a folder never.
void removeOwn(const fs::directory_entry& e, const std::vector<FileIdentity>& keep) {
  std::error_code ec;
  if (e.symlink_status(ec).type() == fs::file_type::directory) return;
  if (const auto id = fileIdentity(e.path());
      id && std::find(keep.begin(), keep.end(), *id) != keep.end())
    return;
  fs::remove(e.path(), ec);
}

}  // namespace

// Judges the path text alone and expects it relative to a work folder. One component may be an own
// file or the bitmaps folder, two must be that folder and a bitmap in it; an empty or deeper path
// is refused.
bool isWorkFile(const fs::path& relative) {
  std::vector<std::string> parts;
  for (const auto& p : relative) parts.push_back(p.string());
  if (parts.size() == 1)
    return isOwnTopLevelName(parts[0]) || lowerAscii(parts[0]) == lowerAscii(kBitmapsFolder);
  return parts.size() == 2 && lowerAscii(parts[0]) == lowerAscii(kBitmapsFolder) &&
         isOwnBitmapName(parts[1]);
}

bool isScratchPath(const fs::path& file) {
  const auto followed = tw4800::paths::followLinks(file);
  if (!followed) return false;
  std::error_code ec;
  // Both sides are made canonical, since the comparison below works on text and a linked or
  // relative spelling would otherwise look foreign.
  const fs::path real = fs::weakly_canonical(fs::absolute(*followed, ec), ec);
  if (ec) return false;
  for (const bool upload : {false, true}) {
    const fs::path root =
        fs::weakly_canonical(fs::absolute(upload ? dataUploadFolder() : dataFolder(), ec), ec);
    if (ec) continue;
    const fs::path rel = real.lexically_relative(root);
    // With root /a/DATA, /a/DATA/x gives "x", /a/b gives "../b" and the root itself gives ".";
    // just the first lies inside.
    if (rel.empty() || *rel.begin() == ".." || rel == ".") continue;
    // The upload builds its archive in DATA_UPLOAD only: one of that name in DATA is the user's.
    if (isWorkFile(rel) && (upload || lowerAscii(rel.string()) != kUploadArchiveName)) return true;
  }
  return false;
}

void cleanUpDir(const fs::path& folder, const fs::path& keep) {
  // Taken before the first removal, while the links that lead to kept files can still be followed.
  const auto kept = keptFiles(keep);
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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The writer's pid of a scratch file name, or -1 when the name is not one of a scratch file.
long scratchWriter(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return -1;
  // The ZIP library's own scratch file: the scratch name, '.' and six letters or digits.
  if (name.size() > 7 && name[name.size() - 7] == '.' &&
      std::all_of(name.end() - 6, name.end(), isAlnum) &&
      name.substr(0, name.size() - 7).ends_with(".tmp"))
    name.remove_suffix(7);
  if (!name.ends_with(".tmp")) return -1;
  // The fixed-length scratch name: ".tw4800-<pid, 8 hex digits>-<8 hex digits>.tmp".
  if (name.starts_with(tw4800::paths::kScratchPrefix)) {
    const std::string_view pid = name.substr(tw4800::paths::kScratchPrefix.size(), 8);
    const std::string_view rest = name.substr(tw4800::paths::kScratchPrefix.size() + pid.size());
    // For ".tw4800-00001a2b-0123abcd.tmp" the pid part is "00001a2b", read as 6699, and the rest
    // is "-0123abcd.tmp": 1 + 8 + 4 = 13 characters.
    if (pid.size() != 8 || !std::all_of(pid.begin(), pid.end(), isHex) || rest.size() != 13 ||
        rest[0] != '-' || !std::all_of(rest.begin() + 1, rest.end() - 4, isHex))
      return -1;
    return std::stol(std::string(pid), nullptr, 16);
  }
  // The earlier scratch name: ".<name>.<pid>-<n>-<16 hex digits>.tmp".
  name.remove_suffix(4);
  // <pid>-<n>-<16 hex digits>, after the last '.'
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < 2) return -1;
  const std::string_view unique = name.substr(dot + 1);
  // In "1234-5-0123456789abcdef" a is 4 and b is 6, giving pid 1234. Without a first '-' the
  // second search starts at npos and finds nothing either.
  const size_t a = unique.find('-'), b = unique.find('-', a == std::string_view::npos ? a : a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos || a == 0 || b == a + 1) return -1;
  const std::string_view pid = unique.substr(0, a), count = unique.substr(a + 1, b - a - 1),
                         hex = unique.substr(b + 1);
  // Nine decimal digits stay below the limit of a 32-bit long, so stol cannot throw for range.
  if (pid.size() > 9 || !std::all_of(pid.begin(), pid.end(), isDigit) ||
      !std::all_of(count.begin(), count.end(), isDigit) || hex.size() != 16 ||
      !std::all_of(hex.begin(), hex.end(), isHex))
    return -1;
  return std::stol(std::string(pid));
}

bool processRuns(long pid) {
  if (pid <= 0) return true;  // never a writer's: left alone
  // Signal 0 delivers nothing and just tests the pid. Any error but ESRCH, such as EPERM for
  // another user's process, counts as running, as does a pid since reused; the file then stays.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

void removeStaleScratchFiles(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const long pid = scratchWriter(it->path().filename().string());
    // Another writer in this same process may still be filling its scratch file.
    if (pid < 0 || pid == ::getpid()) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
      continue;
    if (processRuns(pid)) continue;
    if (::unlink(it->path().c_str()) == 0)
      Trace("CCompression: removed the scratch file " + it->path().string() +
                " of a writer that ended",
            20);
  }
}

// Reads up to three digits after the key: "Type:017" with key "Type:" gives 17. A missing key
// gives -1, but a key without digits after it gives 0.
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

// Type 7 gives "Type:007". Types from 0 to 999 fill exactly the three digits that commentNumber
// reads back.
std::string archiveComment(int type) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Type:%03d\nVersion:001.000\n", type);
  return buf;
}

}  // namespace tw4800::config
