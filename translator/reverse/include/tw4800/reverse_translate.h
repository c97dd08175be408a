// The translator's reverse direction: a CF image read back from a remote becomes the XML
// configuration and a "Bitmaps" folder of grey bitmap files beside it.
#pragma once

#include <string>

namespace tw4800 {

// Error codes of a reverse translation (TW4800_GetError).
enum ReverseError : int {
  kReverseOk = 0,
  kReverseBadImage = 1,          // unreadable, not an image of this edition, or damaged past use
  kReverseNoBitmapFolder = 2,    // the Bitmaps folder cannot be created: the output folder is missing
  kReverseNoOutputFolder = 3,    // the output path names no folder
  kReverseBitmapNotWritten = 4,  // a bitmap file cannot be written
  kReverseBadStream = 5,         // a bitmap stream's layout cannot be unpacked
  kReverseXmlNotWritten = 6,     // the XML file cannot be written (no earlier code explains it)
};

// Reads the image file `in` and writes the XML configuration `out` (through a temporary file
// renamed over it, so a failure leaves no half-written file). Returns 0 on success, else the
// last error code; codes 2 to 5 let the translation go on, and the XML is still written. A
// damaged image (one cut short, a record it points to past its end, or a reference to an
// element the XML would not hold) gives 1 and writes nothing.
// One reverse translation runs at a time (calls from several threads wait for each other).
int ReverseTranslate(const std::string& in, const std::string& out);

}  // namespace tw4800
