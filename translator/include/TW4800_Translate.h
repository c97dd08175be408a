// Exports of the translator library libDUDodedudov_TW4800.so.
//
// TW4800_Translate(in, out, direction, base)
//   direction != 0 (forward): reads the XML configuration `in` with the bitmap files its
//     "data" fields name (relative to the XML's folder) and writes the CF image `out`, every
//     pointer being its target's offset plus `base` (the editor passes 0).
//   direction == 0 (reverse): reads the CF image `in` and writes the XML configuration `out`
//     with its bitmap files in a "Bitmaps" folder beside it.
//   Returns 1 on success, 0 on failure; a failed call leaves an existing `out` whole.
//
// TW4800_GetError()
//   The error code of the last reverse translation (0: none; 1: the image cannot be read or is
//   not an image of this edition; 2: the Bitmaps folder cannot be created; 3: the output path
//   has no folder; 4: a bitmap file cannot be written; 5: a bitmap stream is damaged; 6: the XML
//   file cannot be written). A forward translation leaves it unchanged.
//
// Both run on the caller's thread; neither changes the process's current folder.
#pragma once

#include <string>

#if defined(TW4800_TRANSLATE_BUILD)
#define TW4800_TRANSLATE_API __attribute__((visibility("default")))
#else
#define TW4800_TRANSLATE_API
#endif

extern "C" {
TW4800_TRANSLATE_API unsigned char TW4800_Translate(std::string in, std::string out, unsigned char direction, int base);
TW4800_TRANSLATE_API int TW4800_GetError();
}
