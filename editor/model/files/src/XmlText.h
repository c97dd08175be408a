// The lexical forms of the XML configuration as the editor writes it, kept in one place:
// one element per line, line feeds only, collections at two tabs, objects at three, fields
// at four; references as empty elements "<name id="N"/>"; an empty text as "<name></name>";
// hexadecimal values in lower case without prefix (type words with fixed digits aside).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tw4800::config::xml {

inline constexpr std::string_view kCollection = "\t\t";
inline constexpr std::string_view kObject = "\t\t\t";
inline constexpr std::string_view kIrObject = " \t\t\t";
inline constexpr std::string_view kField = "\t\t\t\t";
inline constexpr std::string_view kListRef = "\t\t\t";

inline std::string dec(long long v) { return std::to_string(v); }

inline std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%x", v);
  return b;
}
inline std::string hex4(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%04x", v);
  return b;
}

// "&", "<" and ">" as entity references; characters that XML 1.0 cannot hold are left out.
std::string escapeText(std::string_view utf8);

class Text {
 public:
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
    m_s += dec(id);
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
    m_s += dec(id);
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
