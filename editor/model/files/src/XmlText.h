// The lexical forms of the XML configuration as the editor writes it, kept in one place:
// one element per line, line feeds only, collections at two tabs, objects at three, fields
// at four; references as empty elements "<name id="N"/>"; an empty text as "<name></name>";
// hexadecimal values in lower case without prefix (type words with fixed digits aside).
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace tw4800::config::xml {

inline constexpr std::string_view kCollection = "\t\t";
inline constexpr std::string_view kObject = "\t\t\t";
inline constexpr std::string_view kIrObject = " \t\t\t";
inline constexpr std::string_view kField = "\t\t\t\t";
inline constexpr std::string_view kListRef = "\t\t\t";

// A number's text without a heap allocation; usable wherever a string_view is.
class Number {
 public:
  Number(long long v, int base, int minDigits = 0) {
    char* end = std::to_chars(m_b, m_b + sizeof m_b, v, base).ptr;
    m_n = static_cast<std::size_t>(end - m_b);
    if (static_cast<int>(m_n) < minDigits) {
      const std::size_t pad = static_cast<std::size_t>(minDigits) - m_n;
      for (std::size_t i = m_n; i-- > 0;) m_b[i + pad] = m_b[i];
      for (std::size_t i = 0; i < pad; ++i) m_b[i] = '0';
      m_n += pad;
    }
  }
  operator std::string_view() const { return {m_b, m_n}; }
  std::string str() const { return std::string(m_b, m_n); }

 private:
  char m_b[24];
  std::size_t m_n;
};

inline Number dec(long long v) { return Number(v, 10); }
inline Number hex(unsigned v) { return Number(v, 16); }
inline Number hex4(unsigned v) { return Number(v, 16, 4); }

// "&", "<" and ">" as entity references; characters that XML 1.0 cannot hold are left out.
std::string escapeText(std::string_view utf8);

class Text {
 public:
  // Room for a typical object, so that building one costs a single allocation.
  explicit Text(std::size_t reserve = 512) { m_s.reserve(reserve); }
  // Goes on writing after the text already in `start`.
  explicit Text(std::string&& start) : m_s(std::move(start)) {}
  void reserve(std::size_t n) { m_s.reserve(n); }
  std::size_t size() const { return m_s.size(); }
  Text& raw(std::string_view s) {
    m_s += s;
    return *this;
  }
  Text& line(std::string_view indent, std::string_view body) {
    m_s += indent;
    m_s += body;
    m_s += '\n';
    return *this;
  }
  Text& blank() {
    m_s += '\n';
    return *this;
  }
  Text& openCollection(std::string_view name) { return tag(kCollection, "<", name, ">"); }
  Text& closeCollection(std::string_view name) { return tag(kCollection, "</", name, ">"); }
  Text& openObject(std::string_view name, long long id, std::string_view indent = kObject) {
    m_s += indent;
    m_s += '<';
    m_s += name;
    m_s += " id=\"";
    m_s += std::string_view(dec(id));
    m_s += "\">\n";
    return *this;
  }
  Text& closeObject(std::string_view name) { return tag(kObject, "</", name, ">"); }
  // A field with character data (already escaped where needed).
  Text& field(std::string_view name, std::string_view value) {
    m_s += kField;
    m_s += '<';
    m_s += name;
    m_s += '>';
    m_s += value;
    m_s += "</";
    m_s += name;
    m_s += ">\n";
    return *this;
  }
  Text& ref(std::string_view name, long long id, std::string_view indent = kField) {
    m_s += indent;
    m_s += '<';
    m_s += name;
    m_s += " id=\"";
    m_s += std::string_view(dec(id));
    m_s += "\"/>\n";
    return *this;
  }
  Text& comment(std::string_view body, std::string_view indent = kField) {
    m_s += indent;
    m_s += "<!-- ";
    m_s += body;
    m_s += " -->\n";
    return *this;
  }
  Text& append(const Text& other) {
    m_s += other.m_s;
    return *this;
  }
  const std::string& str() const { return m_s; }
  std::string take() { return std::move(m_s); }

 private:
  Text& tag(std::string_view indent, std::string_view a, std::string_view name, std::string_view b) {
    m_s += indent;
    m_s += a;
    m_s += name;
    m_s += b;
    m_s += '\n';
    return *this;
  }
  std::string m_s;
};

}  // namespace tw4800::config::xml
