#include "stream.h"

#include "tw4800/cf_format.h"

namespace tw4800::sysimage {

using S = cf::DeviceBitmapStream;

std::vector<std::uint8_t> encodeStream(const Canvas& c) {
    const std::size_t w = static_cast<std::size_t>(c.width()), h = static_cast<std::size_t>(c.height());
    const std::size_t row = S::greyBytesPerRow(w);
    std::vector<std::uint8_t> out(S::greyStreamSize(w, h), 0);
    std::uint8_t* d = out.data();
    cf::writeU16(d, S::kFormatId, S::kFormatIdValue);
    cf::writeU16(d, S::kVersion, S::kVersionValue);
    cf::writeU16(d, S::kWidth, static_cast<std::uint16_t>(w));
    cf::writeU16(d, S::kHeight, static_cast<std::uint16_t>(h));
    cf::writeU16(d, S::kBytesPerRow, static_cast<std::uint16_t>(row));
    cf::writeU16(d, S::kBitsPerPixel, S::kGreyBitsPerPixel);
    cf::writeU16(d, S::kColourCount, S::kGreyColourCount);
    cf::writeU16(d, S::kTransparent, 0);
    for (std::size_t i = 0; i < cf::kDeviceGreys.size(); ++i) cf::writeU32(d, S::kPalette + 4 * i, cf::kDeviceGreys[i]);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            const int grey = c.at(static_cast<int>(x), static_cast<int>(y));
            d[S::kGreyPixelOffset + y * row + x / 4] |= static_cast<std::uint8_t>(grey << (6 - 2 * (x % 4)));
        }
    return out;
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
