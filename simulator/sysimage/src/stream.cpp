/*
 * Hands a canvas's size and pixels to the device bitmap encoder and returns the resulting bytes;
 * an encoder that yields nothing becomes a std::invalid_argument.
 */
#include "stream.h"

#include <optional>
#include <stdexcept>

#include "tw4800/bitmap/device_bitmap.h"

namespace tw4800::sysimage {

std::vector<std::uint8_t> encodeStream(const Canvas& c) {
    bitmap::GreyPicture picture{c.width(), c.height(), c.pixels()};
    std::optional<std::vector<std::uint8_t>> stream = bitmap::encodeDeviceStream(picture);
    if (!stream) throw std::invalid_argument("picture cannot be streamed");
    return std::move(*stream);
}

}  // namespace tw4800::sysimage
