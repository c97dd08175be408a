/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, including what
 * cannot be converted.
 */
#include "tw4800/cp1252.h"

#include <gtest/gtest.h>

namespace cp = tw4800::cp1252;

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  std::string all;
  // Starts at 1, leaving NUL out; the range includes bytes such as 0x81 that the code page leaves
  // undefined, and they must survive too.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(cp::fromUtf8(cp::toUtf8(all)), all);
}

TEST(Cp1252, ConvertsTheSpecialRange) {
  struct Case { unsigned char byte; const char* utf8; };
  const Case cases[] = {
      {0x80, "\xE2\x82\xAC"},  // euro sign
      {0x85, "\xE2\x80\xA6"},  // ellipsis
      {0x9F, "\xC5\xB8"},      // Y diaeresis
      {0xE9, "\xC3\xA9"},      // e acute
      {0x41, "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp::toUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
    EXPECT_EQ(cp::fromUtf8(c.utf8), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
  }
}

TEST(Cp1252, UnmappableAndMalformedBecomeTheReplacement) {
  EXPECT_EQ(cp::fromUtf8("a\xE4\xB8\x80z"), "a?z");       // CJK ideograph
  // 0xC3 announces a second byte, but z is not one: only 0xC3 is replaced and z stays.
  EXPECT_EQ(cp::fromUtf8("a\xC3z", '#'), "a#z");          // truncated sequence
  EXPECT_EQ(cp::fromUtf8("\xED\xA0\x80"), "???");  // surrogate: one replacement per byte
  EXPECT_FALSE(cp::representable("\xE4\xB8\x80"));
  EXPECT_TRUE(cp::representable("caf\xC3\xA9 \xE2\x82\xAC"));
}
