/*
 * Pins down the text that the reverse direction writes, from single values up to a whole document.
 * The first tests compare the formatting and escaping functions with literal results, one of them
 * by parsing the escaped text again. ElementLines then checks how one element is put together from
 * its fields, and the last test how finished elements are sorted into sections. Line ends, tabs
 * and the case of digits are part of the expected strings, so a change of layout shows up here.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "tw4800/cf_format.h"
#include "xml_document.h"
#include "xml_text.h"

namespace tw4800::reverse {
namespace {

// Both texts are made when the table is built, so one loop can check results of different
// functions.
struct TextCase {
  std::string got;
  std::string want;
};

TEST(ReverseText, ValueForms) {
  // Type words are padded to four upper-case digits, so 0x0A09 keeps its leading 0. An unsupported
  // radix such as 2 gives empty text. A duration splits at its top bit: 0xFFFF is flag 1 and the
  // remaining 0x7FFF, 32767.
  const TextCase cases[] = {
      {FormatTypeWord(0x3101), "3101"},
      {FormatTypeWord(0x0A09), "0A09"},
      {FormatTypeWord(0x0000), "0000"},
      {FormatUnsigned(0xBB81, 16), "BB81"},
      {FormatUnsigned(4000, 10), "4000"},
      {FormatUnsigned(8, 8), "10"},
      {FormatUnsigned(5, 2), ""},
      {FormatInt(-3, 10), "-3"},
      {FormatInt(26, 16), "1A"},
      {FormatPackedDate(cf::packDate({3, 2002, 5, 17})), "003;2002/05/17"},
      {FormatPackedDate(0), "000;0000/00/00"},
      {FormatPackedTime(cf::packTime({9, 5, 7})), "09:05:07"},
      {FormatDurationWord(0x8000 | 100), "1;100"},
      {FormatDurationWord(100), "0;100"},
      {FormatDurationWord(0xFFFF), "1;32767"},
      {FormatByte(255), "255"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ReverseText, PlainTextIsBlanksDigitsAndLetters) {
  EXPECT_TRUE(IsPlainText("Hello World"));
  EXPECT_TRUE(IsPlainText(""));
  EXPECT_TRUE(IsPlainText("abc XYZ 0189"));
  // Each string has at least one character outside the set; the accented letter is a single byte
  // above 0x7F and does not count as a letter.
  for (const char* s : {"TV-1", "a&b", "x\ty", "\xE9t\xE9", "a_b", "<"}) EXPECT_FALSE(IsPlainText(s)) << s;
}

TEST(ReverseText, EscapedTextIsValidXmlInUtf8) {
  // Input is one byte per character: 0x80 is the euro sign and grows to three bytes. Literals are
  // split after a hex escape because a following digit or letter such as 5 or b would be read as
  // part of it. Line breaks become references, since a parser would otherwise turn a carriage
  // return and line feed into a single line feed.
  const TextCase cases[] = {
      {EscapeText("V1.0"), "V1.0"},
      {EscapeText("A&B<C>"), "A&amp;B&lt;C&gt;"},
      {EscapeText("caf\xE9"), "caf\xC3\xA9"},
      {EscapeText("\x80" "5"), "\xE2\x82\xAC" "5"},
      {EscapeText("a\tb\r\nc"), "a&#9;b&#13;&#10;c"},
      {EscapeText(std::string("a\x01\x1F" "b", 4)), "a??b"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  // What the editor's parser makes of it: the same characters back.
  const std::string text = std::string("Ver&<\xE9\x01\t") + "\x9D";
  const std::string doc = "<v>" + EscapeText(text) + "</v>";
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(doc.c_str()));
  // The control character 0x01 has no place in XML and returns as a question mark. 0x9D has no
  // character in the code page and passes through as U+009D.
  EXPECT_EQ(std::string(d.child("v").text().get()), "Ver&<\xC3\xA9?\t\xC2\x9D");
}

TEST(ReverseText, ElementLines) {
  // Empty text gives a self-closing element, and the calls chain because each returns the element.
  XmlElement e("item", 164);
  e.Field("type", "3101").Field("gid", "").Ref("label", 198).Comment("Beep Action");
  EXPECT_EQ(e.Close(),
            "<item id=\"164\">\r\n\t<type>3101</type>\r\n\t<gid/>\r\n\t<label id=\"198\"/>\r\n\t<!--Beep Action-->\r\n"
            "</item>\r\n");
}

TEST(ReverseDocument, SectionOrderAndBitmapTableOrder) {
  XmlDocumentFile doc("x.xml");
  // Added first but rendered last: sections have a fixed order, and the order of calls counts
  // within one section.
  doc.AddElement(Section::CFRoots, "<cfroot/>\r\n", 1);
  doc.AddElement(Section::Labels, "<l1/>\r\n", 1);
  doc.AddElement(Section::Labels, "<l2/>\r\n", 1);
  doc.AddElement(Section::ExtendedData, "<e/>\r\n", 1);
  // Buckets: (id / 16) % 17; a chain is written newest first.
  EXPECT_TRUE(doc.AddBitmap(17 * 16, "<b272/>\r\n", 1));  // bucket 0
  // 16 / 16 = 1, while 272 / 16 = 17 wraps to bucket 0.
  EXPECT_TRUE(doc.AddBitmap(16, "<b16/>\r\n", 1));        // bucket 1
  // Shares bucket 0 with id 272 and, being newer, is written before it.
  EXPECT_TRUE(doc.AddBitmap(0, "<b0/>\r\n", 1));          // bucket 0
  // A known id returns false and keeps its place in the table.
  EXPECT_FALSE(doc.AddBitmap(16, "<b16x/>\r\n", 1));      // replaces the text
  // Sections without elements still get their opening and closing lines.
  EXPECT_EQ(doc.Render(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--written by Oxa Edit-->\r\n<ConfigurationFile>\r\n"
            "<Bitmaps>\r\n\t<b0/>\r\n\t<b272/>\r\n\t<b16x/>\r\n</Bitmaps>\r\n"
            "<ExtendedData>\r\n\t<e/>\r\n</ExtendedData>\r\n<Actions>\r\n</Actions>\r\n<ActionLists>\r\n</ActionLists>\r\n"
            "<Labels>\r\n\t<l1/>\r\n\t<l2/>\r\n</Labels>\r\n<Items>\r\n</Items>\r\n<Pages>\r\n</Pages>\r\n"
            "<Modules>\r\n</Modules>\r\n<SegHeaders>\r\n</SegHeaders>\r\n<Settings>\r\n</Settings>\r\n"
            "<CFRoots>\r\n\t<cfroot/>\r\n</CFRoots>\r\n</ConfigurationFile>\r\n");
}

}  // namespace
}  // namespace tw4800::reverse
