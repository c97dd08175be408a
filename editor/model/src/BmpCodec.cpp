// BMP files in and out of the bitmap pool's picture block.
//
// The picture block is what follows the 14-byte file header in a BMP file with a 40-byte
// information header: the header, the colour table (or the three masks of a bit-field
// picture), then the pixels. Reading accepts the core (12-byte) header and the larger V2 to V5
// headers and converts them; anything else, and any picture whose pixels do not fit its file,
// is refused.
#include <cstring>
#include <limits>

#include "model/Bitmap.h"
#include "tw4800/bitmap/device_bitmap.h"

namespace tw4800::model::bmp {
namespace {

// The values of the header's compression field that this codec accepts.
constexpr std::uint32_t kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3;

std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Builds the little-endian value byte by byte, so the data needs no alignment. The casts come
// before the shifts because a byte of 128 or more shifted by 24 does not fit a signed int.
std::uint32_t rd32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void wr16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void wr32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes in one stored row, padded to a multiple of four: 33 pixels at 1 bit need 5 bytes and take
// 8. The 64-bit product cannot wrap for 32-bit inputs of a valid depth.
std::uint64_t stride(std::uint32_t bitCount, std::uint32_t width) {
  return ((std::uint64_t(bitCount) * width + 31) / 32) * 4;
}

// The caller must have made sure that 40 bytes are readable at `p`.
BITMAPINFOHEADER readHeader(const std::uint8_t* p) {
  BITMAPINFOHEADER h;
  h.biSize = rd32(p);
  h.biWidth = static_cast<std::int32_t>(rd32(p + 4));
  h.biHeight = static_cast<std::int32_t>(rd32(p + 8));
  h.biPlanes = rd16(p + 12);
  h.biBitCount = rd16(p + 14);
  h.biCompression = rd32(p + 16);
  h.biSizeImage = rd32(p + 20);
  h.biXPelsPerMeter = static_cast<std::int32_t>(rd32(p + 24));
  h.biYPelsPerMeter = static_cast<std::int32_t>(rd32(p + 28));
  h.biClrUsed = rd32(p + 32);
  h.biClrImportant = rd32(p + 36);
  return h;
}

void writeHeader(std::uint8_t* p, const BITMAPINFOHEADER& h) {
  wr32(p, h.biSize);
  wr32(p + 4, static_cast<std::uint32_t>(h.biWidth));
  wr32(p + 8, static_cast<std::uint32_t>(h.biHeight));
  wr16(p + 12, h.biPlanes);
  wr16(p + 14, h.biBitCount);
  wr32(p + 16, h.biCompression);
  wr32(p + 20, h.biSizeImage);
  wr32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  wr32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  wr32(p + 32, h.biClrUsed);
  wr32(p + 36, h.biClrImportant);
}

// Works in 64 bits so that even the lowest 32-bit height can be negated. Both sides are bounded
// before they are multiplied. A negative height is valid and means top-down rows.
bool validGeometry(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height == 0) return false;
  const std::int64_t h = height < 0 ? -height : height;
  if (width > kMaxSide || h > kMaxSide) return false;
  return width * h <= kMaxPixels;
}

bool validDepth(std::uint32_t bitCount, std::uint32_t compression) {
  switch (compression) {
    case kRGB:
      return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
             bitCount == 32;
    case kRLE8:  // top-down too, as the translator reads them
      return bitCount == 8;
    case kRLE4:
      return bitCount == 4;
    case kBitFields:
      return bitCount == 16 || bitCount == 32;
    default:
      return false;
  }
}

// Size of the colour-table part of a block (masks included).
std::uint64_t tableBytes(const BITMAPINFOHEADER& h) {
  // The count is taken literally, with 0 meaning no table, because ParseFile writes the real
  // number of entries into the block. 256 colours give 1024 bytes; a bit-field picture without
  // colours gives 12.
  std::uint64_t n = std::uint64_t(h.biClrUsed) * 4;
  if (h.biCompression == kBitFields) n += 12;
  return n;
}

// ---- decoding ----

struct Masks {
  // Index 0 is red, 1 green and 2 blue in the three arrays.
  std::uint32_t mask[3];
  int shift[3];
  // The largest value of the channel once shifted down; 0 marks an empty mask.
  std::uint32_t max[3];
};

// Splits each mask into its shift and its largest value: 0x03E0 gives shift 5 and maximum 31.
Masks makeMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  Masks m{{r, g, b}, {0, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    std::uint32_t v = m.mask[i];
    // An empty mask has no lowest set bit, so the loop below would not end.
    if (!v) continue;
    while (!(v & 1)) {
      v >>= 1;
      ++m.shift[i];
    }
    m.max[i] = v;
  }
  return m;
}

// Scales each channel to 0 to 255, rounding to the nearest, and packs them as 0x00RRGGBB. The
// 5-bit value 16 becomes (16 * 255 + 15) / 31 = 132. A channel with an empty mask stays 0.
std::uint32_t applyMasks(const Masks& m, std::uint32_t px) {
  std::uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    std::uint32_t c = 0;
    if (m.max[i]) {
      const std::uint64_t v = (px & m.mask[i]) >> m.shift[i];
      c = static_cast<std::uint32_t>((v * 255 + m.max[i] / 2) / m.max[i]);
      if (c > 255) c = 255;
    }
    out |= c << (16 - 8 * i);
  }
  return out;
}

// Run-length pixels through the suite's one RLE decoder, so that every picture the translator
// converts loads here too.
bool decodeRle(const BITMAPINFOHEADER& h, const std::uint8_t* data, size_t size,
               const std::vector<std::uint32_t>& palette, std::vector<std::uint32_t>& out) {
  const bool topDown = h.biHeight < 0;
  const int w = h.biWidth, ht = topDown ? -h.biHeight : h.biHeight;
  std::vector<std::uint8_t> idx(size_t(w) * size_t(ht), 0);
  if (tw4800::bitmap::decodeRle({data, size}, w, ht, topDown, h.biCompression == kRLE4, idx) != tw4800::bitmap::LoadError::None)
    return false;
  out.resize(idx.size());
  // An index beyond the colour table becomes black instead of failing the picture.
  for (size_t i = 0; i < idx.size(); ++i) out[i] = idx[i] < palette.size() ? palette[idx[i]] : 0;
  return true;
}

}  // namespace

// Turns a BMP file into a picture block: reads whichever header it has, finds masks, colour table
// and pixels, then writes them behind a fresh 40-byte header. Every offset and size is checked
// against the file before it is read.
std::optional<std::vector<std::uint8_t>> ParseFile(const std::string& bytes) {
  const auto* f = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 14 + 12 || f[0] != 'B' || f[1] != 'M') return std::nullopt;
  const std::uint32_t offBits = rd32(f + 10);
  const std::uint32_t hdrSize = rd32(f + 14);
  BITMAPINFOHEADER h;
  std::uint32_t masks[3] = {0, 0, 0};
  bool haveMasks = false;
  size_t tablePos;
  size_t entrySize = 4;
  if (hdrSize == 12) {  // core header
    // Core sizes are unsigned 16-bit values, so such a picture cannot be top-down. Its colour
    // entries have three bytes instead of four.
    h.biWidth = rd16(f + 18);
    h.biHeight = rd16(f + 20);
    h.biPlanes = rd16(f + 22);
    h.biBitCount = rd16(f + 24);
    h.biCompression = kRGB;
    tablePos = 14 + 12;
    entrySize = 3;
  } else if (hdrSize == 40 || hdrSize == 52 || hdrSize == 56 || hdrSize == 108 || hdrSize == 124) {
    if (size < 14 + size_t(hdrSize)) return std::nullopt;
    h = readHeader(f + 14);
    // Header fields past the first 40 bytes are dropped; the masks are picked out below and stored
    // after the header.
    h.biSize = 40;
    tablePos = 14 + hdrSize;
    if (h.biCompression == kBitFields) {
      // Behind a 40-byte header the masks are separate data and push the colour table back by 12
      // bytes. In the larger headers they are fields at offset 40, so the table position stays.
      if (hdrSize == 40) {
        if (size < tablePos + 12) return std::nullopt;
        for (int i = 0; i < 3; ++i) masks[i] = rd32(f + tablePos + 4 * size_t(i));
        tablePos += 12;
      } else {
        for (int i = 0; i < 3; ++i) masks[i] = rd32(f + 14 + 40 + 4 * size_t(i));
      }
      haveMasks = true;
    }
  } else {
    return std::nullopt;
  }
  const bool topDown = h.biHeight < 0;
  if (h.biPlanes != 1 || !validGeometry(h.biWidth, h.biHeight) ||
      !validDepth(h.biBitCount, h.biCompression))
    return std::nullopt;

  // Colour table: the pictures of up to 8 bits per pixel index it; deeper ones carry none.
  std::uint32_t entries = 0;
  if (h.biBitCount <= 8) {
    const std::uint32_t full = 1u << h.biBitCount;
    // A count of 0 stands for the full table, 256 entries at 8 bits. More entries than the depth
    // can address are refused, such as 17 at 4 bits.
    entries = (hdrSize == 12 || h.biClrUsed == 0) ? full : h.biClrUsed;
    if (entries > full) return std::nullopt;
  }
  if (size < tablePos + size_t(entries) * entrySize) return std::nullopt;
  const size_t tableEnd = tablePos + size_t(entries) * entrySize;

  size_t pixPos = offBits;
  // A pixel offset that points into the headers or table, or past the file, is replaced by the
  // position right behind the table.
  if (pixPos < tableEnd || pixPos >= size) pixPos = tableEnd;
  // Cannot wrap, since the table was checked to end within the file.
  const size_t avail = size - pixPos;
  const std::uint32_t absH = static_cast<std::uint32_t>(topDown ? -std::int64_t(h.biHeight) : h.biHeight);
  const std::uint64_t rowBytes = stride(h.biBitCount, static_cast<std::uint32_t>(h.biWidth));
  std::uint64_t pixBytes;
  const bool rle = h.biCompression == kRLE8 || h.biCompression == kRLE4;
  if (rle) {
    // Run-length data has no size that follows from the geometry, so the header's size is used if
    // it fits the file, otherwise the rest of the file.
    pixBytes = (h.biSizeImage != 0 && h.biSizeImage <= avail) ? h.biSizeImage : avail;
  } else {
    pixBytes = rowBytes * absH;
    // Tolerate a file that leaves out the padding of its last row.
    const std::uint64_t minimum = rowBytes * (absH - 1) + (std::uint64_t(h.biBitCount) * std::uint32_t(h.biWidth) + 7) / 8;
    // For 10 by 2 pixels at 24 bits the full size is 64 bytes, but 62 are enough because the last
    // row needs only 30 of its 32.
    if (avail < minimum) return std::nullopt;
  }

  // From here the header describes the new block; tableBytes relies on this count to find the
  // pixels.
  h.biClrUsed = entries;
  if (h.biClrImportant > entries) h.biClrImportant = 0;
  h.biSizeImage = static_cast<std::uint32_t>(pixBytes);
  // Zero-filled, so last-row padding missing from the file reads as 0 in the block.
  std::vector<std::uint8_t> dib(40 + tableBytes(h) + pixBytes, 0);
  writeHeader(dib.data(), h);
  size_t o = 40;
  if (haveMasks) {
    for (int i = 0; i < 3; ++i) wr32(dib.data() + o + 4 * size_t(i), masks[i]);
    o += 12;
  }
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t* e = f + tablePos + size_t(i) * entrySize;
    // Entries are stored blue, green, red; a three-byte core entry gains its fourth byte here.
    dib[o++] = e[0];
    dib[o++] = e[1];
    dib[o++] = e[2];
    dib[o++] = 0;
  }
  const size_t copy = static_cast<size_t>(std::min<std::uint64_t>(pixBytes, avail));
  std::memcpy(dib.data() + o, f + pixPos, copy);
  // A picture whose pixels cannot be decoded is no picture.
  if (!Decode(dib)) return std::nullopt;
  return dib;
}

// Decodes a picture block, not a whole file, into pixels stored top row first as 0x00RRGGBB. It
// repeats the header checks because a block need not have come through ParseFile.
std::optional<CBitmap> Decode(const std::vector<std::uint8_t>& dib) {
  if (dib.size() < 40) return std::nullopt;
  const BITMAPINFOHEADER h = readHeader(dib.data());
  if (h.biSize != 40 || h.biPlanes != 1) return std::nullopt;
  const bool topDown = h.biHeight < 0;
  if (!validGeometry(h.biWidth, h.biHeight) || !validDepth(h.biBitCount, h.biCompression))
    return std::nullopt;
  if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount)) return std::nullopt;
  // Deep pictures do not index a table, but one that is present still has to be stepped over, so
  // its size is limited too.
  if (h.biBitCount > 8 && h.biClrUsed > 256) return std::nullopt;
  const std::uint64_t table = tableBytes(h);
  if (dib.size() < 40 + table) return std::nullopt;
  const std::uint8_t* t = dib.data() + 40;
  std::vector<std::uint32_t> palette;
  // The layouts used when the block carries no masks: five bits per channel at 16 bits, one byte
  // per channel at 32 bits with the top byte ignored.
  Masks masks = makeMasks(0x7C00, 0x03E0, 0x001F);
  if (h.biBitCount == 32) masks = makeMasks(0x00FF0000, 0x0000FF00, 0x000000FF);
  if (h.biCompression == kBitFields) {
    masks = makeMasks(rd32(t), rd32(t + 4), rd32(t + 8));
    // The masks stand before the colour table, so the table starts 12 bytes later.
    t += 12;
  }
  for (std::uint32_t i = 0; i < h.biClrUsed; ++i)
    palette.push_back((std::uint32_t(t[4 * i + 2]) << 16) | (std::uint32_t(t[4 * i + 1]) << 8) | t[4 * i]);

  const int w = h.biWidth;
  const int ht = topDown ? -h.biHeight : h.biHeight;
  const std::uint8_t* pix = dib.data() + 40 + table;
  const size_t pixSize = dib.size() - 40 - static_cast<size_t>(table);
  std::vector<std::uint32_t> out;
  if (h.biCompression == kRLE8 || h.biCompression == kRLE4) {
    if (!decodeRle(h, pix, pixSize, palette, out)) return std::nullopt;
    return CBitmap(w, ht, std::move(out));
  }
  const std::uint64_t rowBytes = stride(h.biBitCount, static_cast<std::uint32_t>(w));
  const std::uint64_t minimum = rowBytes * std::uint64_t(ht - 1) + (std::uint64_t(h.biBitCount) * std::uint32_t(w) + 7) / 8;
  if (pixSize < minimum) return std::nullopt;
  out.resize(size_t(w) * size_t(ht));
  auto colour = [&](std::uint32_t i) { return i < palette.size() ? palette[i] : 0u; };
  for (int row = 0; row < ht; ++row) {
    // Bottom-up pictures are turned over here: at height 3, output row 0 reads stored row 2.
    const std::uint8_t* r = pix + rowBytes * std::uint64_t(topDown ? row : ht - 1 - row);
    std::uint32_t* o = out.data() + size_t(row) * size_t(w);
    for (int x = 0; x < w; ++x) {
      switch (h.biBitCount) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
          o[x] = colour((r[x >> 3] >> (7 - (x & 7))) & 1);
          break;
        case 4:
          // Even columns sit in the high half of the byte, odd ones in the low half.
          o[x] = colour((x & 1) ? (r[x >> 1] & 15) : (r[x >> 1] >> 4));
          break;
        case 8:
          o[x] = colour(r[x]);
          break;
        case 16:
          o[x] = applyMasks(masks, rd16(r + 2 * x));
          break;
        case 24:
          o[x] = (std::uint32_t(r[3 * x + 2]) << 16) | (std::uint32_t(r[3 * x + 1]) << 8) | r[3 * x];
          break;
        case 32:
          o[x] = applyMasks(masks, rd32(r + 4 * x));
          break;
      }
    }
  }
  return CBitmap(w, ht, std::move(out));
}

// Puts a file header in front of a picture block. The block's sizes are checked but its pixels are
// not decoded.
std::optional<std::string> EncodeFile(const std::vector<std::uint8_t>& dib) {
  if (dib.size() < 40) return std::nullopt;
  BITMAPINFOHEADER h = readHeader(dib.data());
  if (h.biSize != 40) return std::nullopt;
  const std::uint64_t table = tableBytes(h);
  if (dib.size() < 40 + table) return std::nullopt;
  // An uncompressed picture gets its image size computed afresh from the geometry; a run-length
  // one keeps the stored size, which cannot be derived that way.
  if (h.biCompression != kRLE8 && h.biCompression != kRLE4) {
    const std::int64_t absH = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    const std::uint64_t size = stride(h.biBitCount, static_cast<std::uint32_t>(h.biWidth)) * std::uint64_t(absH);
    if (size > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    h.biSizeImage = static_cast<std::uint32_t>(size);
  }
  const std::uint64_t total = 14 + dib.size();
  // The file header holds the total size in 32 bits, so a larger file cannot be described.
  if (total > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  std::string file(static_cast<size_t>(total), '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(file.data());
  p[0] = 'B';
  p[1] = 'M';
  wr32(p + 2, static_cast<std::uint32_t>(total));
  // Where the pixels start: with 256 colours this is 14 + 40 + 1024 = 1078.
  wr32(p + 10, static_cast<std::uint32_t>(14 + 40 + table));
  std::memcpy(p + 14, dib.data(), dib.size());
  // Must follow the copy, which would otherwise bring back the old image size.
  writeHeader(p + 14, h);
  return file;
}

}  // namespace tw4800::model::bmp
