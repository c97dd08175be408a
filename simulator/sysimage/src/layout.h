// Lays the system table out as a CF image at base 0x800000.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "table.h"

namespace tw4800::sysimage {

inline constexpr std::uint32_t kSystemBase = 0x800000;

// Gives the device bitmap stream of a picture drawn at the given size.
using StreamSource = std::function<std::vector<std::uint8_t>(const Picture&, int width, int height)>;

// The finished image. Sections in the format's order; records follow the table's order
// (modules in list order, each module's keys, then its pages and their items). Pictures that
// are equal and of equal size share one bitmap record. With exactSize, the image is brought to
// that length by padding the last bitmap record; throws std::length_error when it cannot be.
std::vector<std::uint8_t> layoutImage(const SystemTable& table, const StreamSource& streams, std::uint32_t oemId,
                                      std::uint32_t exactSize = 0);

// The length of the built-in image.
inline constexpr std::uint32_t kSystemImageSize = 77302;

}  // namespace tw4800::sysimage
