// Text helpers of the reverse XML writer: value forms, tags and element texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tw4800::reverse {

inline constexpr std::string_view kEol = "\r\n";

std::string FormatTypeWord(std::uint16_t type);          // "%02X%02X", high byte first
std::string FormatUnsigned(std::uint32_t v, int base);   // 10, 16, 8; "" for any other base
std::string FormatInt(int v, int base);                  // 10, 16, 8; "" for any other base
std::string FormatPackedDate(std::uint32_t packed);      // "%03ld;%04ld/%02ld/%02ld"
std::string FormatPackedTime(std::uint32_t packed);      // "%02ld:%02ld:%02ld"
std::string FormatDurationWord(std::uint16_t word);      // "1;%d" or "0;%d"
std::string FormatByte(std::uint8_t b);                  // "%d"
std::string FormatHex(std::uint32_t v);                  // "%lX"
std::string FormatDec(std::uint32_t v);                  // "%lu"

// True when every character is a blank, a digit or a letter A-Z, a-z (true for "").
bool IsPlainText(std::string_view text);

// Windows-1252 bytes as UTF-8 element text: XML's reserved characters escaped, line ends and
// tabs as character references, and other controls (which XML cannot carry) as '?'.
std::string EscapeText(std::string_view cp1252);

// One object element: its opening tag with the id, child lines, closing tag.
class XmlElement {
public:
  XmlElement(std::string_view name, std::uint32_t id);
  // A field: <name>value</name>, or <name/> when the value is empty.
  XmlElement& Field(std::string_view name, std::string_view value);
  // A reference: <name id="id"/>.
  XmlElement& Ref(std::string_view name, std::uint32_t id);
  XmlElement& Comment(std::string_view text);
  // The element text, closed.
  std::string Close();
  std::size_t lines() const { return lines_; }

private:
  std::string name_;
  std::string text_;
  std::size_t lines_ = 0;
};

}  // namespace tw4800::reverse
