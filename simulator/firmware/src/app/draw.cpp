/*
 * Turns records of the configuration image into colours, texts and bitmaps for the GUI; each
 * record is read through its CfAddress, and address 0 counts as no label or bitmap.
 */
#include "draw.h"

#include <cstring>

#include "tw4800/gui.h"

namespace tw4800::firmware::app {

std::uint32_t GreyColour(unsigned level) {
  static constexpr std::uint32_t kGreys[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
  return kGreys[level & 3];
}

unsigned ColourByte(CfAddress record) { return CfReadU8(record + 3); }

const char* LabelTextInImage(CfAddress label) {
  if (label == 0) return nullptr;
  const unsigned n = CfReadU8(label);
  // One byte more than the length n is requested, so the check below can prove the terminator: for
  // n = 5, text[5] must be 0.
  const std::uint8_t* text = CfBytes(label + 2, n + 1);
  if (text == nullptr || text[n] != 0) return nullptr;
  return reinterpret_cast<const char*>(text);
}

bool LabelText(CfAddress label, char* out) {
  out[0] = 0;
  const char* text = LabelTextInImage(label);
  if (text == nullptr) return false;
  std::strncpy(out, text, 255);
  out[255] = 0;
  return out[0] != 0;
}

bool DrawBitmapRecord(CfAddress bitmap, int x, int y) {
  if (bitmap == 0) return false;
  const unsigned length = CfReadU16(bitmap + 2);
  const std::uint8_t* stream = CfBytes(bitmap + 4, length);
  if (stream == nullptr || length == 0) return false;
  return GUI_DrawStreamedBitmapEx(stream, length, x, y);
}

}  // namespace tw4800::firmware::app
