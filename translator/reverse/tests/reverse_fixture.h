// Reverse translation of hand-built images in a private folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "image_builder.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/reverse_translate.h"

namespace tw4800::testing {

// A file that cannot be opened reads as an empty string, so a caller that must tell the two apart
// has to check that it exists. Binary mode keeps each "\r" for the line end checks.
inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces every "\n" by "\r\n".
inline std::string crlf(std::string_view s) {
  // A "\r\n" already in the input would come out as "\r\r\n", so pass text with plain "\n" only.
  std::string out;
  for (const char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class ReverseTest : public ::testing::Test {
protected:
  std::string imagePath() const { return dir.file("panelsmith.bin"); }
  std::string xmlPath() const { return dir.file("panelsmith.xml"); }
  std::filesystem::path bitmaps() const { return dir.path() / "Bitmaps"; }

  int reverse(const std::vector<std::uint8_t>& image) {
    EXPECT_TRUE(writeBytes(imagePath(), image));
    return ReverseTranslate(imagePath(), xmlPath());
  }
  std::string xml() const { return readText(xmlPath()); }
  // The parsed output (empty document when it does not parse).
  pugi::xml_document& parsed() {
    // The file is read and parsed again on each call, and reset() frees the previous tree. A node
    // got from element() is therefore valid only until the next call of element(), count() or
    // parsed().
    doc_.reset();
    const std::string text = xml();
    EXPECT_TRUE(doc_.load_buffer(text.data(), text.size())) << "the output is not well-formed XML";
    return doc_;
  }
  pugi::xml_node element(const char* section, const char* kind, std::uint32_t id) {
    // A missing section or id gives an empty node, whose child_value() is "", so a check on it
    // fails without a crash.
    return parsed().child("ConfigurationFile").child(section).find_child_by_attribute(kind, "id", std::to_string(id).c_str());
  }
  std::size_t count(const char* section) {
    std::size_t n = 0;
    for (auto c : parsed().child("ConfigurationFile").child(section).children()) n += c.type() == pugi::node_element;
    return n;
  }

  TempFolder dir;
  pugi::xml_document doc_;
};

}  // namespace tw4800::testing
