// Bitmap export of the reverse direction: a bitmap record's device stream unpacked into an
// 8-bit grey Windows bitmap file in the "Bitmaps" folder beside the XML.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tw4800/cfaccess.h"

namespace tw4800::reverse {

class XmlElementWriter;

// Value of pixel k of a stream byte: with 4 colours k = 0..3 are bits 7-6 .. 1-0, with 16
// colours k = 0 is the high nibble and k = 1 the low one. Any other position (or colour
// count) gives 0 and sets `badPosition`.
std::uint8_t UnpackDevicePixel(unsigned k, std::uint8_t byte, unsigned colours, bool& badPosition);

// The rows (top first), each the width rounded up to 4 bytes, zero-filled, one grey value
// per pixel. The caller has checked that height x bytesPerRow bytes lie at `pixels`, that
// bitsPerPixel is 1, 2, 4 or 8 and that there are at least 2 colours.
std::vector<std::uint8_t> UnpackDeviceBitmap(const std::uint8_t* pixels, unsigned width, unsigned height,
                                             unsigned colours, unsigned bitsPerPixel, unsigned bytesPerRow,
                                             bool& badPosition);

// The file bytes of an 8-bit grey bitmap: 1078-byte header and grey-ramp palette, then the
// rows bottom-up. `rows` holds height x stride bytes, top row first.
std::string GreyBmpBytes(unsigned width, unsigned height, unsigned stride, const std::uint8_t* rows);

// Writes GreyBmpBytes through a temporary name; true when the whole file was written.
bool WriteGreyBmp(const std::string& path, unsigned width, unsigned height, unsigned bytesPerPixel, unsigned stride,
                  const std::uint8_t* rows);

// Exports the bitmap at `address` once: its element into the document and its file into the
// Bitmaps folder. Error codes 2 to 5 go to `error`.
void ExportBitmap(XmlElementWriter& writer, CfAddress address, int& error);

}  // namespace tw4800::reverse
