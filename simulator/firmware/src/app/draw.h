// Drawing helpers of the screen objects: device greys, label texts and bitmap records.
#pragma once

#include <cstdint>

#include "tw4800/cfaccess.h"

namespace tw4800::firmware::app {

// Grey level 0-3 of an item's colour byte as a 24-bit colour.
std::uint32_t GreyColour(unsigned level);
// The colour byte of an item record: bits 7-6 background, 5-4 text, 3-2 pressed background,
// 1-0 pressed text.
unsigned ColourByte(CfAddress record);
// Copies the text of a label record into `out` (256 bytes, terminated); false without a text.
bool LabelText(CfAddress label, char* out);
// Memory of a label's text inside the image (terminated), or nullptr.
const char* LabelTextInImage(CfAddress label);
// Draws the stream of a bitmap record with its top-left corner at (x, y); false when the
// record or its stream cannot be read.
bool DrawBitmapRecord(CfAddress bitmap, int x, int y);

}  // namespace tw4800::firmware::app
