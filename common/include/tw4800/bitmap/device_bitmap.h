// Pictures for the remote's four-grey screen: the one home of the Windows bitmap loader and of
// the device bitmap stream, used by the translator, the simulator and the editor.
//
// Three steps take a Windows bitmap file to the device's streamed bitmap (DeviceBitmapStream,
// see tw4800/cf_format.h):
//   loadBmp()          a Windows bitmap (1, 4, 8 or 24 bits per pixel; uncompressed, RLE8 or
//                      RLE4; bottom-up or top-down) into a DibPicture;
//   reduceToGreys()    every colour to the nearest of the four device greys;
//   encodeDeviceStream() the grey picture as a stream (2 bits per pixel, four-grey palette).
// A picture drawn in memory (GreyPicture) goes straight to encodeDeviceStream().
// readDeviceStream() checks a stream's header against its length and gives its fields and
// pixels; decodeDeviceStream() turns a stream back into grey levels.
//
// Bad input never reads outside the given bytes: it gives a LoadError whose message() is the
// text the converter shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tw4800::bitmap {

// Caption of the converter's error boxes.
inline constexpr char kErrorCaption[] = "Error occured";

enum class LoadError {
  None,
  FileTooShort,         // "File too short (truncated ?)": also a file that cannot be read
  IllegalHeader,        // "Illegal file header !": not "BM", or header values that make no picture
  OutOfGlobalMemory,    // "Out of global memory"
  OutOfMemory,          // "Out of memory"
  UnknownCompression,   // "Unknown compression format !"
  DecompressionFailed,  // "Decompression failed": RLE8 end-of-line after the last row
  TooLarge,             // "Picture too large": more than kMaxPixels pixels
};

// The text shown for an error ("" for None).
std::string_view message(LoadError e);

// Largest picture the loader accepts (width x height).
inline constexpr std::size_t kMaxPixels = std::size_t{1} << 22;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A loaded picture. With a palette (1, 4 and 8 bits per pixel) every pixel is one byte, an index
// into `palette` (an index past its end stands for black); true colour (24 bits per pixel) has
// an empty palette and three bytes per pixel, blue, green, red. Rows are stored top row first.
struct DibPicture {
  int width = 0;
  int height = 0;          // absolute value of the file's height
  int bitsPerPixel = 0;    // as in the file: 1, 4, 8 or 24
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> pixels;

  bool trueColour() const { return bitsPerPixel == 24; }
};

struct LoadResult {
  LoadError error = LoadError::None;
  DibPicture picture;  // empty unless error is None
  explicit operator bool() const { return error == LoadError::None; }
};

// Loads a Windows bitmap from its bytes.
LoadResult loadBmp(std::span<const std::uint8_t> file);
// Loads a Windows bitmap file; a file that cannot be read gives FileTooShort.
LoadResult loadBmpFile(const std::filesystem::path& path);

// The run-length decoder of every reader of Windows bitmaps in the suite: RLE8 (rle4 false) or
// RLE4 `data` into `indices`, width x height palette indices with the top row first (the data's
// rows run bottom-up unless `topDown`). Encoded and absolute runs, end of line, end of bitmap
// and delta moves; pixels that land outside the picture are dropped, pixels never reached keep
// their value. Data that ends without the end-of-bitmap code is accepted once every row is
// done. Errors: FileTooShort (the data ends early), DecompressionFailed (RLE8: an end of line
// after the last row), IllegalHeader (no picture, or `indices` too small).
LoadError decodeRle(std::span<const std::uint8_t> data, int width, int height, bool topDown, bool rle4,
                    std::span<std::uint8_t> indices);

// A picture of grey levels: one byte per pixel, 0 black, 1 dark grey, 2 light grey, 3 white,
// top row first, width x height bytes.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;
};

// Index (0-3) of the device grey nearest to a colour: the smallest sum of squared component
// differences, the darker grey on a tie.
std::uint8_t nearestGrey(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Maps every pixel of a loaded picture to its nearest device grey.
GreyPicture reduceToGreys(const DibPicture& picture);

// Size of the stream of a width x height picture: 32 + height x ((width + 3) / 4).
std::size_t deviceStreamSize(int width, int height);

// The picture as a DeviceBitmapStream. Returns nullopt when the picture is malformed (width or
// height outside 1..65535, a level above 3, or levels.size() != width x height).
std::optional<std::vector<std::uint8_t>> encodeDeviceStream(const GreyPicture& picture);

// A DeviceBitmapStream as read back. The spans point into the caller's bytes.
struct StreamView {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  int bitsPerPixel = 0;  // 1, 2, 4 or 8
  int colourCount = 0;   // palette entries, at most 256
  bool transparent = false;              // palette index 0 is not drawn
  std::span<const std::uint8_t> palette; // colourCount u32 entries 0x00BBGGRR
  std::span<const std::uint8_t> rows;    // height x bytesPerRow, top row first

  // Palette entry `index` (0x00BBGGRR); 0 past the palette.
  std::uint32_t colour(int index) const;
  // Palette index of pixel (x, y), which must lie inside the picture.
  int index(int x, int y) const;
};

// Reads a stream's header and checks it against the stream's length: format id "BM", 1, 2, 4 or
// 8 bits per pixel, a width and height above 0, rows wide enough for the width, at most 256
// colours, and the palette and every row inside `stream`. Returns nullopt for anything else.
std::optional<StreamView> readDeviceStream(std::span<const std::uint8_t> stream);

// The stream's pixels as device greys (each palette entry to its nearest grey; transparency is
// not kept). nullopt when readDeviceStream() refuses the stream.
std::optional<GreyPicture> decodeDeviceStream(std::span<const std::uint8_t> stream);

}  // namespace tw4800::bitmap
