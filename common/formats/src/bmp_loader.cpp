// Windows bitmap loader: BITMAPFILEHEADER, BITMAPINFOHEADER (or a longer version of it), the
// palette and the pixel rows, uncompressed or run-length encoded (RLE8, RLE4).
//
// Every read is checked against the file's length before it is made; a header that promises
// more than the file holds is refused rather than trusted.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "tw4800/bitmap/device_bitmap.h"
#include "tw4800/cf_format.h"
#include "tw4800/paths.h"

namespace tw4800::bitmap {
namespace {

using cf::readU16;
using cf::readU32;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;

struct Header {
  std::uint32_t pixelOffset = 0;
  std::uint32_t infoSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // signed: negative means top-down
  int bitsPerPixel = 0;
  std::uint32_t compression = 0;
  std::uint32_t coloursUsed = 0;
};

LoadResult fail(LoadError e) {
  LoadResult r;
  r.error = e;
  return r;
}

LoadError decodeRows(std::span<const std::uint8_t> data, DibPicture& pic, bool topDown) {
  const std::size_t w = static_cast<std::size_t>(pic.width);
  const std::size_t h = static_cast<std::size_t>(pic.height);
  const std::size_t bpp = static_cast<std::size_t>(pic.bitsPerPixel);
  const std::size_t used = (w * bpp + 7) / 8;
  const std::size_t stride = (w * bpp + 31) / 32 * 4;
  // The last row's padding may be missing; its pixels may not.
  if (data.size() < stride * (h - 1) + used) return LoadError::FileTooShort;
  const std::size_t outBytes = pic.trueColour() ? 3 : 1;
  for (std::size_t r = 0; r < h; ++r) {
    const std::uint8_t* src = data.data() + r * stride;
    const std::size_t row = topDown ? r : h - 1 - r;
    std::uint8_t* dst = pic.pixels.data() + row * w * outBytes;
    switch (bpp) {
      case 24:
        std::copy(src, src + 3 * w, dst);
        break;
      case 8:
        std::copy(src, src + w, dst);
        break;
      case 4:
        for (std::size_t x = 0; x < w; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        break;
      case 1:
        for (std::size_t x = 0; x < w; ++x) dst[x] = (src[x / 8] >> (7 - (x & 7))) & 1;
        break;
    }
  }
  return LoadError::None;
}

// Writes decoded pixels into the index buffer; pixels outside the picture are dropped.
class RowSink {
 public:
  RowSink(std::span<std::uint8_t> indices, std::int64_t width, std::int64_t height, bool topDown)
      : indices_(indices), width_(width), height_(height), topDown_(topDown) {}

  void put(std::int64_t x, std::int64_t y, std::uint8_t index) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::int64_t row = topDown_ ? y : height_ - 1 - y;
    indices_[static_cast<std::size_t>(row * width_ + x)] = index;
  }

 private:
  std::span<std::uint8_t> indices_;
  std::int64_t width_, height_;
  bool topDown_;
};

}  // namespace

LoadError decodeRle(std::span<const std::uint8_t> data, int width, int height, bool topDown, bool rle4,
                    std::span<std::uint8_t> indices) {
  if (width <= 0 || height <= 0 ||
      indices.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return LoadError::IllegalHeader;
  const bool nibbles = rle4;
  RowSink sink(indices, width, height, topDown);
  std::int64_t x = 0, y = 0;
  std::size_t p = 0;
  while (true) {
    if (p + 2 > data.size()) {
      // The data ended without an end-of-bitmap code: acceptable only once every row is done.
      return y >= height ? LoadError::None : LoadError::FileTooShort;
    }
    const std::uint8_t count = data[p];
    const std::uint8_t value = data[p + 1];
    p += 2;
    if (count > 0) {  // encoded run
      // Only the part inside the picture is drawn, so runs past its edge cost nothing.
      const std::int64_t drawn = y < height && x < width ? std::min<std::int64_t>(count, width - x) : 0;
      for (std::int64_t i = 0; i < drawn; ++i) {
        const std::uint8_t index = nibbles ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
        sink.put(x + i, y, index);
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        if (y >= height) return nibbles ? LoadError::None : LoadError::DecompressionFailed;
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return LoadError::None;
      case 2:  // delta
        if (p + 2 > data.size()) return LoadError::FileTooShort;
        x += data[p];
        y += data[p + 1];
        p += 2;
        break;
      default: {  // absolute run of `value` pixels, padded to 16 bits
        const std::size_t n = value;
        const std::size_t bytes = nibbles ? (n + 1) / 2 : n;
        const std::size_t padded = bytes + (bytes & 1);
        if (p + bytes > data.size()) return LoadError::FileTooShort;
        for (std::size_t i = 0; i < n; ++i) {
          const std::uint8_t b = data[p + (nibbles ? i / 2 : i)];
          const std::uint8_t index = nibbles ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b;
          sink.put(x++, y, index);
        }
        p += std::min(padded, data.size() - p);
        break;
      }
    }
  }
}

std::string_view message(LoadError e) {
  switch (e) {
    case LoadError::None: return "";
    case LoadError::FileTooShort: return "File too short (truncated ?)";
    case LoadError::IllegalHeader: return "Illegal file header !";
    case LoadError::OutOfGlobalMemory: return "Out of global memory";
    case LoadError::OutOfMemory: return "Out of memory";
    case LoadError::UnknownCompression: return "Unknown compression format !";
    case LoadError::DecompressionFailed: return "Decompression failed";
    case LoadError::TooLarge: return "Picture too large";
  }
  return "";
}

LoadResult loadBmp(std::span<const std::uint8_t> file) {
  if (file.size() < kFileHeaderSize) return fail(LoadError::FileTooShort);
  if (file[0] != 'B' || file[1] != 'M') return fail(LoadError::IllegalHeader);
  if (file.size() < kFileHeaderSize + 4) return fail(LoadError::FileTooShort);

  Header h;
  h.pixelOffset = readU32(file.data(), 10);
  h.infoSize = readU32(file.data(), kFileHeaderSize);
  if (h.infoSize < kInfoHeaderSize) return fail(LoadError::IllegalHeader);
  if (file.size() - kFileHeaderSize < h.infoSize) return fail(LoadError::FileTooShort);
  const std::uint8_t* info = file.data() + kFileHeaderSize;
  h.width = static_cast<std::int32_t>(readU32(info, 4));
  h.height = static_cast<std::int32_t>(readU32(info, 8));
  h.bitsPerPixel = readU16(info, 14);
  h.compression = readU32(info, 16);
  h.coloursUsed = readU32(info, 32);

  if (h.compression != kRgb && h.compression != kRle8 && h.compression != kRle4)
    return fail(LoadError::UnknownCompression);
  if (h.bitsPerPixel != 1 && h.bitsPerPixel != 4 && h.bitsPerPixel != 8 && h.bitsPerPixel != 24)
    return fail(LoadError::IllegalHeader);
  if ((h.compression == kRle8 && h.bitsPerPixel != 8) || (h.compression == kRle4 && h.bitsPerPixel != 4))
    return fail(LoadError::IllegalHeader);
  const bool topDown = h.height < 0;
  const std::int64_t width = h.width;
  const std::int64_t height = topDown ? -h.height : h.height;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return fail(LoadError::IllegalHeader);
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)
    return fail(LoadError::TooLarge);

  // The palette follows the information header: the colours-used count, or the full palette of
  // the bit depth; true colour has none of its own (an optional palette is skipped).
  std::uint64_t paletteEntries = h.coloursUsed;
  if (h.bitsPerPixel <= 8) {
    if (paletteEntries == 0) paletteEntries = std::uint64_t{1} << h.bitsPerPixel;
    if (paletteEntries > 256) return fail(LoadError::IllegalHeader);
  }
  const std::uint64_t paletteStart = kFileHeaderSize + static_cast<std::uint64_t>(h.infoSize);
  const std::uint64_t paletteEnd = paletteStart + 4 * paletteEntries;
  if (h.bitsPerPixel <= 8 && paletteEnd > file.size()) return fail(LoadError::FileTooShort);

  // Rows start where the file header says when that lies behind the palette, else (an offset
  // of 0, or one inside the headers) right behind the palette. An offset past the end of the
  // file leaves no pixel data.
  if (h.pixelOffset > file.size()) return fail(LoadError::FileTooShort);
  std::uint64_t pixelStart = paletteEnd;
  if (h.pixelOffset >= paletteStart && (h.bitsPerPixel == 24 || h.pixelOffset >= paletteEnd))
    pixelStart = h.pixelOffset;
  if (pixelStart > file.size()) return fail(LoadError::FileTooShort);

  LoadResult result;
  DibPicture& pic = result.picture;
  pic.width = static_cast<int>(width);
  pic.height = static_cast<int>(height);
  pic.bitsPerPixel = h.bitsPerPixel;
  try {
    if (h.bitsPerPixel <= 8) {
      pic.palette.resize(static_cast<std::size_t>(paletteEntries));
      for (std::size_t i = 0; i < pic.palette.size(); ++i) {
        const std::uint8_t* q = file.data() + paletteStart + 4 * i;
        pic.palette[i] = Rgb{q[2], q[1], q[0]};
      }
    }
  } catch (const std::bad_alloc&) {
    return fail(LoadError::OutOfGlobalMemory);
  }
  try {
    pic.pixels.assign(static_cast<std::size_t>(width * height) * (pic.trueColour() ? 3 : 1), 0);
  } catch (const std::bad_alloc&) {
    return fail(LoadError::OutOfMemory);
  }

  const auto data = file.subspan(static_cast<std::size_t>(pixelStart));
  LoadError e;
  if (h.compression == kRgb)
    e = decodeRows(data, pic, topDown);
  else
    e = decodeRle(data, pic.width, pic.height, topDown, h.compression == kRle4, pic.pixels);
  if (e != LoadError::None) return fail(e);
  return result;
}

LoadResult loadBmpFile(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  paths::ReadResult r = paths::ReadResult::Unreadable;
  try {
    // A bitmap of kMaxPixels true-colour pixels with its headers is well below the bound.
    r = paths::readWholeFile(path, std::uintmax_t{64} << 20, [&bytes](std::size_t size) {
      bytes.resize(size);
      return reinterpret_cast<char*>(bytes.data());
    });
  } catch (const std::bad_alloc&) {
    return fail(LoadError::OutOfGlobalMemory);
  }
  if (r == paths::ReadResult::TooLarge) return fail(LoadError::TooLarge);
  if (r != paths::ReadResult::Read) return fail(LoadError::FileTooShort);
  return loadBmp(bytes);
}

}  // namespace tw4800::bitmap
