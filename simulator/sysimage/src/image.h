// The system image as the generator builds it from the table and the drawings.
#pragma once

#include <cstdint>
#include <vector>

namespace tw4800::sysimage {

// The complete image at its required length, for this build's edition.
std::vector<std::uint8_t> buildSystemImage();

}  // namespace tw4800::sysimage
