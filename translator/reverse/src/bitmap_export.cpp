/*
 * Turns one bitmap record of the image into an element of the XML document and an 8-bit grey
 * picture file. ExportBitmap drives the work: it settles the folder, adds the element, checks the
 * stream's layout against its record, unpacks the pixels to top-first rows, wraps them as a bitmap
 * file and writes that into the writer's staged folder. The XmlElementWriter passed in carries
 * what successive calls share, such as the output path, the staged folder and the byte budget. A
 * failure goes into the caller's error variable, where a later one replaces an earlier one and
 * success changes nothing.
 */
#include "bitmap_export.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "element_writer.h"
#include "image_read.h"
#include "output_files.h"
#include "tw4800/paths.h"
#include "tw4800/reverse_translate.h"

namespace tw4800::reverse {

namespace {

// 14 + 40 + 256 x 4 bytes. The pixel rows follow at once, so the same number is stored in the
// header as their offset.
constexpr unsigned kHeaderBytes = 1078;  // file header, information header, 256 palette entries

// Stream fields, relative to the bitmap record.
constexpr std::size_t kStream = cf::CfBitmapRecord::kStream;
constexpr std::size_t kWidth = kStream + cf::DeviceBitmapStream::kWidth;
constexpr std::size_t kHeight = kStream + cf::DeviceBitmapStream::kHeight;
constexpr std::size_t kBytesPerRow = kStream + cf::DeviceBitmapStream::kBytesPerRow;
constexpr std::size_t kBitsPerPixel = kStream + cf::DeviceBitmapStream::kBitsPerPixel;
constexpr std::size_t kColours = kStream + cf::DeviceBitmapStream::kColourCount;
constexpr std::size_t kPalette = kStream + cf::DeviceBitmapStream::kPalette;

// Bitmap file rows take a multiple of 4 bytes: width 5 gives 8, width 8 stays 8.
unsigned strideOf(unsigned width) { return (width + 3) & ~3u; }

}  // namespace

// With 4 colours, byte 0xB1 (10 11 00 01) gives 2, 3, 0, 1 for k = 0..3. The flag is set but not
// cleared here, so one variable, false at the start, can gather the result of a whole picture.
std::uint8_t UnpackDevicePixel(unsigned k, std::uint8_t byte, unsigned colours, bool& badPosition) {
  if (colours == 4 && k < 4) return static_cast<std::uint8_t>((byte >> (6 - 2 * k)) & 3);
  if (colours == 16 && k < 2) return static_cast<std::uint8_t>(k == 0 ? byte >> 4 : byte & 0x0F);
  badPosition = true;
  return 0;
}

// The number of pixels in a byte comes from bitsPerPixel, but their decoding goes by the colour
// count. Where the two disagree, as with 16 colours at 2 bits, positions k = 2 and 3 raise
// badPosition and stay 0, and the rows are still returned.
std::vector<std::uint8_t> UnpackDeviceBitmap(const std::uint8_t* pixels, unsigned width, unsigned height,
                                             unsigned colours, unsigned bitsPerPixel, unsigned bytesPerRow,
                                             bool& badPosition) {
  const unsigned stride = strideOf(width);
  std::vector<std::uint8_t> rows(std::size_t{height} * stride, 0);
  const unsigned perByte = 8 / bitsPerPixel;
  // Spreads the values over the full grey range: 4 colours step by 85 (3 x 85 = 255), 16 colours
  // by 17 (15 x 17 = 255).
  const unsigned grey = 255 / (colours - 1);
  const unsigned rest = width % perByte;
  for (unsigned y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels + std::size_t{y} * bytesPerRow;
    std::uint8_t* out = rows.data() + std::size_t{y} * stride;
    for (unsigned i = 0; i < bytesPerRow; ++i) {
      // Width 10 at 4 pixels a byte leaves a rest of 2, so the last byte of a 3-byte row yields
      // two pixels and not four.
      const unsigned count = (i + 1 == bytesPerRow && rest != 0) ? rest : perByte;
      for (unsigned k = 0; k < count; ++k) {
        const unsigned x = i * perByte + k;
        const std::uint8_t v = UnpackDevicePixel(k, in[i], colours, badPosition);
        // Stream rows may be longer than the width needs. Width 10 in 4-byte rows brings x up to
        // 13, past the 12-byte output row, so the surplus is dropped.
        if (x < width) out[x] = static_cast<std::uint8_t>(grey * v);
      }
    }
  }
  return rows;
}

std::string GreyBmpBytes(unsigned width, unsigned height, unsigned stride, const std::uint8_t* rows) {
  const std::size_t pixels = std::size_t{height} * stride;
  // The zero fill also supplies the header fields not set below and the fourth byte of each
  // palette entry.
  std::string s(kHeaderBytes + pixels, '\0');
  auto* b = reinterpret_cast<std::uint8_t*>(s.data());
  s[0] = 'B';
  s[1] = 'M';
  cf::writeU32(b, 2, static_cast<std::uint32_t>(kHeaderBytes + pixels));
  cf::writeU32(b, 10, kHeaderBytes);
  cf::writeU32(b, 14, 40);
  cf::writeU32(b, 18, width);
  // A positive height declares the rows bottom-up, which the copy loop below has to match.
  cf::writeU32(b, 22, height);
  cf::writeU16(b, 26, 1);
  cf::writeU16(b, 28, 8);
  cf::writeU32(b, 46, 256);
  for (unsigned i = 0; i < 256; ++i) {
    const std::size_t at = 54 + 4 * i;
    s[at] = s[at + 1] = s[at + 2] = static_cast<char>(i);
  }
  for (unsigned y = 0; y < height; ++y) {
    // With height 3, file row 0 takes source row 2 and file row 2 takes source row 0.
    const std::uint8_t* row = rows + std::size_t{height - 1 - y} * stride;
    std::copy(row, row + stride, s.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + std::size_t{y} * stride));
  }
  return s;
}

bool WriteGreyBmp(const std::string& path, unsigned width, unsigned height, unsigned bytesPerPixel, unsigned stride,
                  const std::uint8_t* rows) {
  // The header is fixed at 8 bits per pixel; another pixel size is refused before a file is
  // touched.
  if (bytesPerPixel != 1) return false;
  return paths::writeFileAtomic(std::filesystem::path(path), GreyBmpBytes(width, height, stride, rows));
}

void ExportBitmap(XmlElementWriter& writer, CfAddress address, int& error) {
  if (address == 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "Bitmap_Id%lu.bmp", static_cast<unsigned long>(address));

  // 1. The folder part of the output path, up to and including its last separator.
  const std::string& out = writer.GetOutputPath();
  const std::size_t sep = paths::lastSeparator(out);
  std::string folder;
  if (sep == std::string::npos) {
    error = kReverseNoOutputFolder;
  } else {
    folder = out.substr(0, sep + 1) + "Bitmaps";
    // 2. The Bitmaps folder; an existing one is no error.
    if (!writer.MakeBitmapFolder(folder)) error = kReverseNoBitmapFolder;
  }

  // 3. The element, once per bitmap.
  const std::string data = sep == std::string::npos ? std::string(name) : std::string(".\\Bitmaps\\") + name;
  // The element goes in before the stream is checked, so references to a bitmap with a bad layout
  // still find it.
  if (!writer.WriteBitmap(address, data)) return;
  if (sep == std::string::npos) return;

  // The stream's layout must be one that can be unpacked from inside its record.
  const unsigned width = rd16(address, kWidth);
  const unsigned height = rd16(address, kHeight);
  const unsigned bytesPerRow = rd16(address, kBytesPerRow);
  const unsigned bits = rd16(address, kBitsPerPixel);
  const unsigned colours = rd16(address, kColours);
  const std::size_t streamEnd = kStream + rd16(address, cf::CfBitmapRecord::kStreamLength);
  // The palette takes 4 bytes per colour: with 16 colours the pixels start 64 bytes after it
  // begins.
  const std::size_t pixelsAt = kPalette + 4 * std::size_t{colours};
  const unsigned stride = strideOf(width);
  // Every row is read at the stream's bytes per row; with 256 colours a row holds one grey
  // byte per pixel.
  const std::size_t pixelBytes = std::size_t{height} * bytesPerRow;
  // Width 10 at 2 bits needs 20 bits, so 3 bytes per row pass the check and 2 do not. The check
  // also protects the unpacking from dividing by zero, through its limits on bits and colours.
  const std::size_t rowBits = colours == 256 ? std::size_t{width} * 8 : std::size_t{width} * bits;
  const bool layoutOk = readable(address, kPalette) &&
                        (bits == 1 || bits == 2 || bits == 4 || bits == 8) && colours >= 2 &&
                        std::size_t{bytesPerRow} * 8 >= rowBits &&
                        pixelsAt + pixelBytes <= streamEnd && readable(address, streamEnd);
  if (!layoutOk) {
    error = kReverseBadStream;
    return;
  }
  // Charged before the rows are allocated, at the size of the resulting file. A refusal ends the
  // export with no error code set here.
  if (!writer.SpendBitmapBytes(kHeaderBytes + std::size_t{height} * stride)) return;
  // An empty picture asks for one byte instead of none, and a null result is then accepted.
  const std::uint8_t* pixels = CfBytes(address + static_cast<CfAddress>(pixelsAt), pixelBytes == 0 ? 1 : pixelBytes);
  if (pixels == nullptr && pixelBytes != 0) {
    error = kReverseBadStream;
    return;
  }

  std::vector<std::uint8_t> rows;
  if (colours == 256) {
    rows.assign(std::size_t{height} * stride, 0);
    for (unsigned y = 0; y < height; ++y)
      std::copy_n(pixels + std::size_t{y} * bytesPerRow, width,
                  rows.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * stride));
  } else {
    bool badPosition = false;
    rows = UnpackDeviceBitmap(pixels, width, height, colours, bits, bytesPerRow, badPosition);
    // The picture is still written, with 0 at the positions that could not be decoded.
    if (badPosition) error = kReverseBadStream;
  }
  // Into the staged folder, which takes the Bitmaps folder's place once the XML is written.
  const std::string file = writer.PicturePath(name);
  // An empty path means that no staged folder exists, and counts as a picture that could not be
  // written.
  if (file.empty() ||
      WriteNewFile(file, GreyBmpBytes(width, height, stride, rows.data()), writer.KeptMode(name), writer.SyncWrites()) !=
          NewFile::Written)
    error = kReverseBitmapNotWritten;
}

}  // namespace tw4800::reverse
