#include "dib_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

bool DibConverter::DibSaveFile(const std::filesystem::path& path, int type) {
  saved_.clear();
  if (type != kDeviceStreamFile || !reduced_) return false;
  auto stream = encodeDeviceStream(*reduced_);
  if (!stream) return false;
  // Written over the old content and cut to length afterwards, when there was more: an open
  // that truncates makes the file system flush the new data at close, which costs a disk write
  // per picture.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat before {};
  const bool longer = ::fstat(fd, &before) != 0 || before.st_size > static_cast<off_t>(stream->size());
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < stream->size()) {
    const ssize_t n = ::write(fd, stream->data() + done, stream->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (ok && longer && ::ftruncate(fd, static_cast<off_t>(stream->size())) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) saved_ = std::move(*stream);
  return ok;
}

void DibConverter::DibDestroy() { DibCreate(); }

}  // namespace tw4800::bitmap
