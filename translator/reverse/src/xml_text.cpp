/*
 * Turns numbers, packed words and Windows-1252 text into the strings of the XML file, and builds
 * one element from them line by line. The element takes names, values and comments as they come,
 * so text with reserved characters has to pass through EscapeText before Field. Its calls chain,
 * and each one counts the line it adds; Close ends the chain and hands the text over.
 */
#include "xml_text.h"

#include <cstdio>

#include "tw4800/cp1252.h"

namespace tw4800::reverse {

namespace {
// Results over 63 characters are cut to what the buffer holds, and a failed snprintf gives an
// empty string.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n < static_cast<int>(sizeof buf) ? n : sizeof buf - 1)) : std::string();
}
}  // namespace

std::string FormatTypeWord(std::uint16_t type) { return format("%02X%02X", (type >> 8) & 0xFF, type & 0xFF); }

std::string FormatUnsigned(std::uint32_t v, int base) {
  const unsigned long u = v;
  switch (base) {
    case 10: return format("%lu", u);
    case 16: return format("%lX", u);
    case 8: return format("%lo", u);
    default: return {};
  }
}

// Base 10 keeps the sign; the other two show the bits of a negative value, so -1 in base 16 is
// FFFFFFFF with a 32-bit int.
std::string FormatInt(int v, int base) {
  switch (base) {
    case 10: return format("%d", v);
    case 16: return format("%X", static_cast<unsigned>(v));
    case 8: return format("%o", static_cast<unsigned>(v));
    default: return {};
  }
}

// Bits 13-15 give the number before the semicolon, bits 0-11 the four-digit one, bits 22-25 and
// 16-21 the last two: 0x031927D4 becomes "001;2004/12/25".
std::string FormatPackedDate(std::uint32_t p) {
  return format("%03ld;%04ld/%02ld/%02ld", static_cast<long>((p >> 13) & 0x7), static_cast<long>(p & 0xFFF),
                static_cast<long>((p >> 22) & 0xF), static_cast<long>((p >> 16) & 0x3F));
}

// The first number sits in the lowest six bits and the others at the top of the word: 0x78F0000D
// becomes "13:30:15".
std::string FormatPackedTime(std::uint32_t p) {
  return format("%02ld:%02ld:%02ld", static_cast<long>(p & 0x3F), static_cast<long>((p >> 26) & 0x3F),
                static_cast<long>((p >> 20) & 0x3F));
}

std::string FormatDurationWord(std::uint16_t w) { return format((w & 0x8000) ? "1;%d" : "0;%d", w & 0x7FFF); }

std::string FormatByte(std::uint8_t b) { return format("%d", static_cast<int>(b)); }
std::string FormatHex(std::uint32_t v) { return FormatUnsigned(v, 16); }
std::string FormatDec(std::uint32_t v) { return FormatUnsigned(v, 10); }

bool IsPlainText(std::string_view text) {
  for (const char c : text) {
    const bool plain = c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!plain) return false;
  }
  return true;
}

// Controls are replaced while a character is still one byte. Escaping comes after the conversion
// and can go byte by byte, since UTF-8 uses no ASCII byte inside a longer sequence. Quotes stay as
// they are, so the result suits element text, not attribute values.
std::string EscapeText(std::string_view cp1252) {
  std::string bytes;
  bytes.reserve(cp1252.size());
  for (const char c : cp1252) {
    const auto u = static_cast<unsigned char>(c);
    bytes += (u < 0x20 && u != '\t' && u != '\n' && u != '\r') ? '?' : c;
  }
  const std::string utf8 = cp1252::toUtf8(bytes);
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

// The count starts at 2 for the opening and the closing tag, so lines() is already right before
// Close.
XmlElement::XmlElement(std::string_view name, std::uint32_t id) : name_(name) {
  text_.append("<").append(name).append(" id=\"").append(FormatDec(id)).append("\">").append(kEol);
  lines_ = 2;
}

XmlElement& XmlElement::Field(std::string_view name, std::string_view value) {
  text_.append("\t<").append(name);
  if (value.empty()) {
    text_.append("/>");
  } else {
    text_.append(">").append(value).append("</").append(name).append(">");
  }
  text_.append(kEol);
  ++lines_;
  return *this;
}

XmlElement& XmlElement::Ref(std::string_view name, std::uint32_t id) {
  text_.append("\t<").append(name).append(" id=\"").append(FormatDec(id)).append("\"/>").append(kEol);
  ++lines_;
  return *this;
}

XmlElement& XmlElement::Comment(std::string_view text) {
  text_.append("\t<!--").append(text).append("-->").append(kEol);
  ++lines_;
  return *this;
}

// Moves the text out, so it is called once, as the last step; lines() can still be read
// afterwards.
std::string XmlElement::Close() {
  text_.append("</").append(name_).append(">").append(kEol);
  return std::move(text_);
}

}  // namespace tw4800::reverse
