#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tw4800/paths.h"

namespace tw4800::reverse {

namespace {

bool writeAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

NewFile WriteNewFile(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? NewFile::Exists : NewFile::Failed;
  bool ok = writeAll(fd, data);
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(path.c_str());
  return ok ? NewFile::Written : NewFile::Failed;
}

std::optional<std::string> WriteUniqueFile(const std::string& folder, std::string_view prefix,
                                           std::string_view suffix, std::string_view data,
                                           mode_t mode) {
  const auto made = paths::createUniqueFile(folder, prefix, suffix);
  if (!made) return std::nullopt;
  const std::string path = made->string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  bool ok = fd >= 0 && ::fchmod(fd, mode) == 0 && writeAll(fd, data);
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  return path;
}

bool SyncBeforeReplace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace tw4800::reverse
