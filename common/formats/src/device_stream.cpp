// Reduction to the four device greys, and the DeviceBitmapStream writer and reader.
#include <array>

#include "tw4800/bitmap/device_bitmap.h"
#include "tw4800/cf_format.h"

namespace tw4800::bitmap {
namespace {

// A level is a position in this table, 0 for black to 3 for white; pictures hold that position,
// not the grey value.
constexpr std::array<int, 4> kGreyLevels = {0x00, 0x55, 0xAA, 0xFF};

}  // namespace

// Picks the level with the smallest squared distance summed over the three channels. Pure red
// (255, 0, 0) lies 65025 from level 0, 43350 from level 1 and 65025 from level 2, so it becomes
// level 1.
std::uint8_t nearestGrey(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint8_t best = 0;
  int bestDistance = 0;
  for (std::uint8_t i = 0; i < kGreyLevels.size(); ++i) {
    const int dr = r - kGreyLevels[i], dg = g - kGreyLevels[i], db = b - kGreyLevels[i];
    const int d = dr * dr + dg * dg + db * db;
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
    if (d == 0) break;
  }
  return best;
}

GreyPicture reduceToGreys(const DibPicture& picture) {
  GreyPicture out;
  out.width = picture.width;
  out.height = picture.height;
  const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  out.levels.resize(count);
  if (picture.trueColour()) {
    if (picture.pixels.size() < 3 * count) return GreyPicture{};
    // Runs of one colour are common: the last colour's grey is kept.
    std::uint32_t lastColour = 0xFFFFFFFF;
    // A packed colour fills only 24 bits, so the starting value of lastColour matches none and the
    // first pixel is always looked up.
    std::uint8_t lastGrey = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = picture.pixels.data() + 3 * i;
      const std::uint32_t colour = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
      if (colour != lastColour) {
        lastColour = colour;
        // Pixels are stored blue, green, red, while nearestGrey takes red first.
        lastGrey = nearestGrey(p[2], p[1], p[0]);
      }
      out.levels[i] = lastGrey;
    }
    return out;
  }
  if (picture.pixels.size() < count) return GreyPicture{};
  // Each palette entry is mapped once; an index past the palette stands for black.
  std::array<std::uint8_t, 256> map{};
  for (std::size_t i = 0; i < picture.palette.size() && i < map.size(); ++i) {
    const Rgb& c = picture.palette[i];
    map[i] = nearestGrey(c.r, c.g, c.b);
  }
  for (std::size_t i = 0; i < count; ++i) out.levels[i] = map[picture.pixels[i]];
  return out;
}

// An empty size yields just the offset where pixels would start. Sides above 0xFFFF are refused by
// encodeDeviceStream, not here.
std::size_t deviceStreamSize(int width, int height) {
  if (width <= 0 || height <= 0) return cf::DeviceBitmapStream::kGreyPixelOffset;
  return cf::DeviceBitmapStream::greyStreamSize(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
}

std::optional<std::vector<std::uint8_t>> encodeDeviceStream(const GreyPicture& picture) {
  using S = cf::DeviceBitmapStream;
  // Both sides go into 16-bit header fields, where a larger value would lose its upper bits.
  if (picture.width < 1 || picture.width > 0xFFFF || picture.height < 1 || picture.height > 0xFFFF)
    return std::nullopt;
  const std::size_t w = static_cast<std::size_t>(picture.width);
  const std::size_t h = static_cast<std::size_t>(picture.height);
  if (picture.levels.size() != w * h) return std::nullopt;
  const std::size_t bytesPerRow = S::greyBytesPerRow(w);
  // The buffer must start as zeros: pixels are ORed into it, and unused bits at the end of a row
  // are never written.
  std::vector<std::uint8_t> out(S::greyStreamSize(w, h), 0);
  cf::writeU16(out.data(), S::kFormatId, S::kFormatIdValue);
  cf::writeU16(out.data(), S::kVersion, S::kVersionValue);
  cf::writeU16(out.data(), S::kWidth, static_cast<std::uint16_t>(w));
  cf::writeU16(out.data(), S::kHeight, static_cast<std::uint16_t>(h));
  cf::writeU16(out.data(), S::kBytesPerRow, static_cast<std::uint16_t>(bytesPerRow));
  cf::writeU16(out.data(), S::kBitsPerPixel, S::kGreyBitsPerPixel);
  cf::writeU16(out.data(), S::kColourCount, S::kGreyColourCount);
  cf::writeU16(out.data(), S::kTransparent, 0);
  for (std::size_t i = 0; i < cf::kDeviceGreys.size(); ++i) cf::writeU32(out.data(), S::kPalette + 4 * i, cf::kDeviceGreys[i]);
  for (std::size_t y = 0; y < h; ++y) {
    std::uint8_t* row = out.data() + S::kGreyPixelOffset + y * bytesPerRow;
    const std::uint8_t* src = picture.levels.data() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      // A larger level would not fit two bits and could spill into the pixel on its left, so the
      // whole picture is refused.
      if (src[x] > 3) return std::nullopt;
      // Four pixels share a byte, the leftmost in the top bits: levels 3, 0, 1, 2 shift by 6, 4,
      // 2, 0 and give 0xC6.
      row[x / 4] |= static_cast<std::uint8_t>(src[x] << (6 - 2 * (x & 3)));
    }
  }
  return out;
}

std::uint32_t StreamView::colour(int i) const {
  if (i < 0 || i >= colourCount) return 0;
  return cf::readU32(palette.data(), 4 * static_cast<std::size_t>(i));
}

// The caller must keep x and y inside the picture, as nothing is checked here. Depths of 1, 2, 4
// or 8 bits never straddle a byte: at 2 bits, x = 5 starts at bit 10, so byte 1 is shifted right
// by 8 - 2 - 2 = 4 and masked with 3.
int StreamView::index(int x, int y) const {
  const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bitsPerPixel);
  const std::uint8_t b = rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow) + bit / 8];
  return (b >> (8 - bitsPerPixel - static_cast<int>(bit & 7))) & ((1 << bitsPerPixel) - 1);
}

// The view copies no pixels: its palette and rows point into the given bytes, which must outlive
// it. The checks here are what lets index() go without its own.
std::optional<StreamView> readDeviceStream(std::span<const std::uint8_t> stream) {
  using S = cf::DeviceBitmapStream;
  if (stream.size() < S::kHeaderSize) return std::nullopt;
  const std::uint8_t* p = stream.data();
  if (cf::readU16(p, S::kFormatId) != S::kFormatIdValue) return std::nullopt;
  StreamView v;
  v.width = cf::readU16(p, S::kWidth);
  v.height = cf::readU16(p, S::kHeight);
  v.bytesPerRow = cf::readU16(p, S::kBytesPerRow);
  v.bitsPerPixel = cf::readU16(p, S::kBitsPerPixel);
  v.colourCount = cf::readU16(p, S::kColourCount);
  v.transparent = cf::readU16(p, S::kTransparent) != 0;
  const int bpp = v.bitsPerPixel;
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return std::nullopt;
  // The limit of 256 colours also keeps decodeDeviceStream inside its 256-entry map.
  if (v.width == 0 || v.height == 0 || v.colourCount > 256) return std::nullopt;
  // Rows may be padded but not too short: 5 pixels of 2 bits need 10 bits, so at least 2 bytes.
  if (static_cast<long>(v.bytesPerRow) * 8 < static_cast<long>(v.width) * bpp) return std::nullopt;
  const std::size_t paletteBytes = 4 * static_cast<std::size_t>(v.colourCount);
  const std::size_t rowBytes = static_cast<std::size_t>(v.height) * static_cast<std::size_t>(v.bytesPerRow);
  // This must come before the subspan calls, which require their range to lie inside the stream.
  // Extra bytes after the rows are ignored.
  if (S::kPalette + paletteBytes + rowBytes > stream.size()) return std::nullopt;
  v.palette = stream.subspan(S::kPalette, paletteBytes);
  v.rows = stream.subspan(S::kPalette + paletteBytes, rowBytes);
  return v;
}

std::optional<GreyPicture> decodeDeviceStream(std::span<const std::uint8_t> stream) {
  const std::optional<StreamView> v = readDeviceStream(stream);
  if (!v) return std::nullopt;
  std::array<std::uint8_t, 256> map{};  // an index past the palette stands for black
  for (int i = 0; i < v->colourCount; ++i) {
    const std::uint32_t c = v->colour(i);
    // Palette words carry red in the lowest byte, then green, then blue.
    map[static_cast<std::size_t>(i)] = nearestGrey(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
  GreyPicture g;
  g.width = v->width;
  g.height = v->height;
  g.levels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      g.levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) + static_cast<std::size_t>(x)] =
          map[static_cast<std::size_t>(v->index(x, y))];
  return g;
}

}  // namespace tw4800::bitmap
