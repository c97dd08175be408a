// The converter's picture calls, in the order the translator makes them for every bitmap:
//   DibCreate, DibLoadFile, DibReduceToPalette, DibSaveFile (type 5), DibDestroy.
// One converter holds one picture at a time. It shows no message: DibLoadFile returns the
// error whose message() the caller shows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "tw4800/bitmap/device_bitmap.h"

namespace tw4800::bitmap {

class DibConverter {
 public:
  // DibSaveFile's file type of the device bitmap stream.
  static constexpr int kDeviceStreamFile = 5;

  // A new empty picture replaces the current one.
  void DibCreate();
  // Loads a Windows bitmap file into the picture; on failure the picture stays empty.
  LoadError DibLoadFile(const std::filesystem::path& path);
  // Reduces the picture to the four device greys.
  void DibReduceToPalette();
  // Writes the reduced picture as a DeviceBitmapStream (type kDeviceStreamFile), creating the
  // file or replacing its content. False for another type, no reduced picture, or a failed
  // write. The stream stays available through savedStream() until the next call.
  bool DibSaveFile(const std::filesystem::path& path, int type);
  // The stream the last successful DibSaveFile wrote (empty otherwise); the caller may take it.
  std::vector<std::uint8_t>& savedStream() { return saved_; }
  // Releases the picture.
  void DibDestroy();

  // Size of the stream DibSaveFile would write (0 without a reduced picture).
  std::size_t streamSize() const;

 private:
  std::optional<DibPicture> loaded_;
  std::optional<GreyPicture> reduced_;
  std::vector<std::uint8_t> saved_;
};

}  // namespace tw4800::bitmap
