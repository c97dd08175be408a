// A drawn picture as a DeviceBitmapStream (2 bits per pixel, the four greys).
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace tw4800::sysimage {

std::vector<std::uint8_t> encodeStream(const Canvas& c);

}  // namespace tw4800::sysimage
