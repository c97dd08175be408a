#include "dib_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tw4800/paths.h"

namespace tw4800::bitmap {

void DibConverter::DibCreate() {
  loaded_.reset();
  reduced_.reset();
  saved_.clear();
}

LoadError DibConverter::DibLoadFile(const std::filesystem::path& path) {
  DibCreate();
  LoadResult r = loadBmpFile(path);
  if (r) loaded_ = std::move(r.picture);
  return r.error;
}

void DibConverter::DibReduceToPalette() {
  if (loaded_) reduced_ = reduceToGreys(*loaded_);
}

std::size_t DibConverter::streamSize() const {
  return reduced_ ? deviceStreamSize(reduced_->width, reduced_->height) : 0;
}

namespace {

// Writes `stream` to `fd`, which holds `before` bytes; a longer file is cut to the stream's length.
bool writeStream(int fd, const std::vector<std::uint8_t>& stream, off_t before) {
  if (!paths::writeAll(fd, stream.data(), stream.size())) return false;
  return before <= static_cast<off_t>(stream.size()) || ::ftruncate(fd, static_cast<off_t>(stream.size())) == 0;
}

}  // namespace

bool DibConverter::DibSaveFile(const std::filesystem::path& path, int type) {
  saved_.clear();
  if (type != kDeviceStreamFile || !reduced_) return false;
  auto stream = encodeDeviceStream(*reduced_);
  if (!stream) return false;
  // Written over the old content and cut to length afterwards, when there was more: an open
  // that truncates makes the file system flush the new data at close, which costs a disk write
  // per picture.
  // A link, a special file, a file of another owner or with a second name is left alone.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
  ok = ok && writeStream(fd, *stream, st.st_size);
  if (::close(fd) != 0) ok = false;
  if (ok) saved_ = std::move(*stream);
  return ok;
}

void DibConverter::DibDestroy() { DibCreate(); }

}  // namespace tw4800::bitmap
