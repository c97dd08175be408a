// Byte text of the model and the device (one byte per character, Windows-1252) and its
// conversion to and from UTF-8 where it crosses to Unicode (widgets, XML, file dialogs).
#pragma once

#include <string>
#include <string_view>

namespace tw4800::cp1252 {

// The Unicode code point of one Windows-1252 byte. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, so that
// every byte survives a round trip.
char32_t toUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when it has none.
int fromUnicode(char32_t cp);

// Windows-1252 bytes to UTF-8.
std::string toUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. A code point without a byte, or a malformed sequence,
// becomes `replacement`.
std::string fromUtf8(std::string_view utf8, char replacement = '?');

// True when every code point of the UTF-8 text has a Windows-1252 byte and the text is well formed.
bool representable(std::string_view utf8);

}  // namespace tw4800::cp1252
