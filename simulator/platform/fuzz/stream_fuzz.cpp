// Draws arbitrary bytes as a streamed bitmap at a position taken from the input: the drawing
// must stay inside the frame and never read past the given length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tw4800/gui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int init = GUI_Init();
  (void)init;
  if (size < 2) return 0;
  const int x = static_cast<std::int8_t>(data[0]) * 2;
  const int y = static_cast<std::int8_t>(data[1]) * 2;
  // A private copy of exactly the stream's length, so that any read past it is caught.
  std::vector<std::uint8_t> stream(data + 2, data + size);
  GUI_DrawStreamedBitmapEx(stream.data(), stream.size(), x, y);
  GUI_InvertRect(x, y, x + data[0], y + data[1]);
  return 0;
}
