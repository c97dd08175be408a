/*
 * Finds, resolves and writes files for the rest of the program on Linux. Relative names, with
 * either kind of slash, are split into checked components and then matched against the folders on
 * disk one at a time, ignoring ASCII case and refusing symbolic links. New files are created under
 * names that must not exist yet, and a whole-file write fills such a scratch file, syncs it and
 * renames it over the target, so a reader sees the old or the new content. Per-user folders come
 * from the XDG variables, with defaults under the home folder.
 */
#include "tw4800/paths.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

namespace tw4800::paths {
namespace {

// Folds only A to Z, so bytes of non-ASCII letters must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca += 32;
    if (cb >= 'A' && cb <= 'Z') cb += 32;
    if (ca != cb) return false;
  }
  return true;
}

fs::path homeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  return "/tmp";
}

fs::path envOr(const char* var, const fs::path& fallback) {
  // A relative value is ignored like an unset one, as the XDG rules ask.
  if (const char* v = std::getenv(var); v && *v && v[0] == '/') return v;
  return fallback;
}

fs::path ensurePrivateDir(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  ::chmod(p.c_str(), 0700);
  return p;
}

std::string uniquePart() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32)};
  // At most 11 + 1 + 10 + 1 + 16 = 39 characters, so 64 leaves room.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%u-%016llx", static_cast<int>(::getpid()), counter++,
                static_cast<unsigned long long>(rng()));
  return buf;
}

// A file made by openExclusive, left open for writing: the caller closes `fd`.
struct UniqueFile {
  fs::path path;
  int fd = -1;
};

// A new empty file (mode 0600), open for writing, in `folder` under the first name of
// `makeName` not yet taken.
template <typename F>
std::optional<UniqueFile> openExclusive(const fs::path& folder, F&& makeName) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path p = folder / makeName();
    // O_EXCL makes the check and the creation one step and also refuses a symbolic link standing
    // at that name.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return UniqueFile{std::move(p), fd};
    // Another name helps only when this one was taken; a missing folder or denied access would
    // fail again.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// The path of a file made by openExclusive, closed again.
std::optional<fs::path> closed(std::optional<UniqueFile> file) {
  if (!file) return std::nullopt;
  ::close(file->fd);
  return std::move(file->path);
}

}  // namespace

size_t lastSeparator(std::string_view p) { return p.find_last_of("/\\"); }

std::string fileName(std::string_view p) {
  const size_t k = lastSeparator(p);
  return std::string(k == std::string_view::npos ? p : p.substr(k + 1));
}

std::string folderOf(std::string_view p) {
  const size_t k = lastSeparator(p);
  return k == std::string_view::npos ? std::string() : std::string(p.substr(0, k));
}

std::string toSlashes(std::string_view p) {
  std::string s(p);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// "a//./b\" gives a and b. A ".." is refused, not collapsed, and a path with nothing left, such as
// ".", fails too.
std::optional<std::vector<std::string>> safeComponents(std::string_view relative) {
  const std::string s = toSlashes(relative);
  if (s.empty() || s[0] == '/') return std::nullopt;
  if (s.size() >= 2 && s[1] == ':') return std::nullopt;  // drive letter
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    std::string part = s.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      // The system calls would stop at the NUL and so open a different name than the one checked.
      if (part.find('\0') != std::string::npos) return std::nullopt;
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

namespace {

// What findNoCase finds, with its own status (links not followed; `error` when it cannot be read).
struct FoundEntry {
  fs::path path;
  fs::file_status status;
  std::error_code error;
};

std::optional<FoundEntry> findEntryNoCase(const fs::path& folder, std::string_view name) {
  FoundEntry found{folder / std::string(name), {}, {}};
  std::error_code ec;
  found.status = fs::symlink_status(found.path, ec);
  // The exact spelling wins; only without it is the folder scanned, and then the first match in
  // directory order is taken.
  if (found.status.type() != fs::file_type::not_found && !ec) return found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (equalsNoCase(n, name)) {
      found.path = it->path();
      found.status = it->symlink_status(found.error);
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> findNoCase(const fs::path& folder, std::string_view name) {
  auto found = findEntryNoCase(folder, name);
  if (!found) return std::nullopt;
  return std::move(found->path);
}

// Walks down from base using the names as spelled on disk: with a folder Data present,
// "data/new.bin" and mustExist false give base/Data/new.bin. Only the last part may be missing. A
// link at any part fails the call, since it could lead out of base; base itself is not checked.
std::optional<fs::path> resolveInside(const fs::path& base, std::string_view relative, bool mustExist) {
  auto parts = safeComponents(relative);
  if (!parts) return std::nullopt;
  fs::path cur = base;
  for (size_t i = 0; i < parts->size(); ++i) {
    const bool last = i + 1 == parts->size();
    auto found = findEntryNoCase(cur, (*parts)[i]);
    if (!found) {
      if (last && !mustExist) return cur / (*parts)[i];
      return std::nullopt;
    }
    const auto type = found->status.type();
    if (found->error || type == fs::file_type::symlink) return std::nullopt;
    if (!last && type != fs::file_type::directory) return std::nullopt;
    cur = std::move(found->path);
  }
  return cur;
}

// Stops at the first missing or unreadable part, so a link is reported only if the walk reaches
// it.
bool resolvesThroughLink(const fs::path& base, std::string_view relative) {
  auto parts = safeComponents(relative);
  if (!parts) return false;
  fs::path cur = base;
  for (const std::string& part : *parts) {
    auto found = findEntryNoCase(cur, part);
    if (!found || found->error) return false;
    if (found->status.type() == fs::file_type::symlink) return true;
    cur = std::move(found->path);
  }
  return false;
}

std::optional<fs::path> followLinks(fs::path p) {
  // The limit ends loops such as a to b to a; a chain of up to 39 links resolves. A link to a
  // missing file gives that missing path.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return std::nullopt;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return std::nullopt;
}

namespace {

// createScratchFile's file, left open for writing.
std::optional<UniqueFile> openScratchFile(const fs::path& folder) {
  thread_local std::mt19937 rng{std::random_device{}()};
  return openExclusive(folder, [] {
    char name[64];
    // Process 4660 contributes 00001234; the random half tells apart files of one process.
    std::snprintf(name, sizeof name, "%.*s%08x-%08x%.*s", int(kScratchPrefix.size()),
                  kScratchPrefix.data(), static_cast<unsigned>(::getpid()),
                  static_cast<unsigned>(rng()), int(kScratchSuffix.size()), kScratchSuffix.data());
    return std::string(name);
  });
}

}  // namespace

std::optional<fs::path> createScratchFile(const fs::path& folder) { return closed(openScratchFile(folder)); }

bool syncPath(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool writeFileAtomic(const fs::path& named, std::string_view data, bool followLink) {
  const auto real = followLink ? followLinks(named) : std::optional<fs::path>(named);
  if (!real) return false;
  const fs::path& target = *real;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A replaced file keeps its permission bits (a private settings file stays private).
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // In the target's own folder, because rename() cannot cross file systems.
  const auto tmp = openScratchFile(folder);
  if (!tmp) return false;
  const int fd = tmp->fd;
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data.data(), data.size());
  // The data must reach the disk before the rename does, or a crash could leave the new name on an
  // empty file.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp->path.c_str(), target.c_str()) != 0) ok = false;
  if (!ok)
    ::unlink(tmp->path.c_str());
  else
    syncPath(folder);
  return ok;
}

bool renameNoReplace(const fs::path& from, const fs::path& to) {
  // The kernel checks and renames in one step, so a file appearing at `to` in between is not
  // overwritten.
  return ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

ReadResult readWholeFile(const fs::path& p, std::uintmax_t maxBytes, const std::function<char*(size_t)>& buffer) {
  // O_NONBLOCK keeps the open of a pipe without a writer from hanging; the fstat below then turns
  // it away.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return ReadResult::Unreadable;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::Unreadable;
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  if (size > maxBytes) return ReadResult::TooLarge;
  // Called once, after the size check, and must return room for `size` bytes; the bytes there are
  // complete only if the result is Read.
  char* out = buffer(static_cast<size_t>(size));
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, static_cast<size_t>(size) - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero here means the file shrank after fstat; bytes added since then are not read.
    if (n <= 0) return ReadResult::Unreadable;
    done += static_cast<size_t>(n);
  }
  return ReadResult::Read;
}

std::optional<std::string> readFile(const fs::path& p, std::uintmax_t maxBytes) {
  std::string data;
  const ReadResult r = readWholeFile(p, maxBytes, [&data](size_t size) {
    data.resize(size);
    return data.data();
  });
  if (r != ReadResult::Read) return std::nullopt;
  return data;
}

fs::path executableDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

fs::path userTempDir() {
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') {
    std::error_code ec;
    // The runtime folder is used only if it already exists; otherwise the cache folder is created.
    if (fs::is_directory(r, ec)) return ensurePrivateDir(fs::path(r) / "tw4800");
  }
  return ensurePrivateDir(envOr("XDG_CACHE_HOME", homeDir() / ".cache") / "tw4800" / "tmp");
}

fs::path userStateDir() {
  return ensurePrivateDir(envOr("XDG_STATE_HOME", homeDir() / ".local" / "state") / "tw4800");
}

fs::path userConfigDir() { return envOr("XDG_CONFIG_HOME", homeDir() / ".config"); }

std::optional<fs::path> createUniqueFile(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
  return closed(openExclusive(folder, [&] { return std::string(prefix) + uniquePart() + std::string(suffix); }));
}

bool writeAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    // A signal before any byte was written is no failure; a short write goes round again with the
    // rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace tw4800::paths
