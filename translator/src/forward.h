// The forward translation: an XML configuration with its bitmap files to a CF image file.
#pragma once

#include <cstdint>
#include <string>

namespace tw4800::translator {

struct ForwardResult {
  bool ok = false;
  std::string error;  // why it failed ("" on success)
};

// Reads the XML at `in` (bitmap paths resolve inside its folder), writes the image to `out`
// with every pointer offset by `base`. A failed translation leaves `out` as it was. A value the
// image cannot hold, a next chain that returns to itself and a picture that cannot be converted
// are shown in an error box; unreadable files are reported only through the result.
ForwardResult TranslateForward(const std::string& in, const std::string& out, std::uint32_t base);

}  // namespace tw4800::translator
