// The device overview's button bitmaps, for the shell's resource loader.
#pragma once

#include <optional>
#include <string>

namespace tw4800::config {
// The BMP file of one of the device overview's button bitmaps (resources 265 to 268, and the
// second edition's 145, 198, 200 and 201), or
// nullopt for another id. The shell's resource loader may serve these.
std::optional<std::string> OverviewBitmapResource(int resourceId);
}  // namespace tw4800::config
