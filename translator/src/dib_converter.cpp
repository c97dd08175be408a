#include "dib_converter.h"

#include <fstream>

namespace tw4800::bitmap {

void DibConverter::DibCreate() {
  loaded_.reset();
  reduced_.reset();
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
  if (type != kDeviceStreamFile || !reduced_) return false;
  const auto stream = encodeDeviceStream(*reduced_);
  if (!stream) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(stream->data()), static_cast<std::streamsize>(stream->size()));
  return static_cast<bool>(out.flush());
}

void DibConverter::DibDestroy() { DibCreate(); }

}  // namespace tw4800::bitmap
