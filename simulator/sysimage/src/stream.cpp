#include "stream.h"

#include <optional>
#include <stdexcept>

#include "tw4800/bitmap/device_bitmap.h"
#include "tw4800/cf_format.h"

namespace tw4800::sysimage {

using S = cf::DeviceBitmapStream;

std::vector<std::uint8_t> encodeStream(const Canvas& c) {
    bitmap::GreyPicture picture{c.width(), c.height(), c.pixels()};
    std::optional<std::vector<std::uint8_t>> stream = bitmap::encodeDeviceStream(picture);
    if (!stream) throw std::invalid_argument("picture cannot be streamed");
    return std::move(*stream);
}

bool decodeStream(const std::uint8_t* d, std::size_t size, Canvas& out) {
    if (size < S::kGreyPixelOffset) return false;
    if (cf::readU16(d, S::kFormatId) != S::kFormatIdValue || cf::readU16(d, S::kBitsPerPixel) != S::kGreyBitsPerPixel ||
        cf::readU16(d, S::kColourCount) != S::kGreyColourCount)
        return false;
    const std::size_t w = cf::readU16(d, S::kWidth), h = cf::readU16(d, S::kHeight);
    const std::size_t row = cf::readU16(d, S::kBytesPerRow);
    if (row != S::greyBytesPerRow(w) || S::greyStreamSize(w, h) > size) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (cf::readU32(d, S::kPalette + 4 * i) != cf::kDeviceGreys[i]) return false;
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            c.set(static_cast<int>(x), static_cast<int>(y), d[S::kGreyPixelOffset + y * row + x / 4] >> (6 - 2 * (x % 4)) & 3);
    out = std::move(c);
    return true;
}

}  // namespace tw4800::sysimage
