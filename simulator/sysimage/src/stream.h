// A drawn picture as a DeviceBitmapStream (2 bits per pixel, the four greys), and back.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace tw4800::sysimage {

std::vector<std::uint8_t> encodeStream(const Canvas& c);

// Reads a 2-bit four-grey stream back into a canvas; false when the stream is not one.
bool decodeStream(const std::uint8_t* data, std::size_t size, Canvas& out);

}  // namespace tw4800::sysimage
