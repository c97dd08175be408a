// Generated glyph tables of the device fonts (devicefont_data.cpp, written by fontgen).
#pragma once

namespace tw4800::devicefont::data {

extern const unsigned char kWidths0[224];
extern const unsigned kOffsets0[224];
extern const unsigned char kBits0[];
extern const int kHeight0;
extern const int kBaseline0;
extern const unsigned char kWidths1[224];
extern const unsigned kOffsets1[224];
extern const unsigned char kBits1[];
extern const int kHeight1;
extern const int kBaseline1;
extern const unsigned char kWidths2[224];
extern const unsigned kOffsets2[224];
extern const unsigned char kBits2[];
extern const int kHeight2;
extern const int kBaseline2;

}  // namespace tw4800::devicefont::data
