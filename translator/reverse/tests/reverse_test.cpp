/*
 * Builds panel images record by record, translates them and checks the return code, the XML and
 * the bitmap files. ImageBuilder hands out each record's offset, tests patch fields through those
 * offsets, and finish() gives the bytes that the fixture's reverse() stores and translates. The
 * offset of a record is also its id in the XML, which is how element() finds what became of it.
 * smallImage() is the base that many tests alter, and imageWithBitmap() adds a picture to it.
 * Tests of special paths call ReverseTranslate directly, as reverse() uses fixed names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include "reverse_fixture.h"
#include "tw4800/cfaccess.h"

using namespace tw4800::testing;
namespace cf = tw4800::cf;
namespace fs = std::filesystem;

namespace {

// Root, segment header, settings, a home module named "Home" with one page holding one button
// with the label "A" and a list of one beep.
ImageBuilder smallImage() {
  // The order of creation fixes the offsets: segment header 46, settings 78, label "Home" 104,
  // module 112, beep 148, list 158, label "A" 164, button 168, page 194. A record added or moved
  // here shifts the later ones and breaks kSmallXml and the tests that use 78 and 164 as plain
  // numbers.
  ImageBuilder b;
  b.segHeader("V1.0", cf::packDate({3, 2002, 5, 17}), cf::packTime({9, 5, 7}));
  b.settings();
  const auto name = b.label("Home");
  const auto home = b.module(cf::kTypeHomeModule, name);
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  // The arguments are duration 20, frequency 4000 and volume 128, while the XML writes the
  // frequency first.
  const auto list = b.actionList({b.beep(20, 4000, 128)});
  const auto button = b.button(10, 20, b.label("A"), list);
  b.page(home, {button});
  return b;
}

// The exact expected bytes, except that the lines end in "\n" here and go through crlf() before
// the comparison. The uneven indentation, with a tab before an opening tag and none before its
// closing tag, is part of the output and must not be tidied. Ids, sizes and sounds are decimal,
// while types and the settings' timeouts are hexadecimal: lcdtimeout 1E is 30. Sections without
// entries, such as Bitmaps, are still written.
constexpr const char* kSmallXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!--written by Oxa Edit-->
<ConfigurationFile>
<Bitmaps>
</Bitmaps>
<ExtendedData>
</ExtendedData>
<Actions>
	<action id="148">
	<type>0A09</type>
	<!--Beep Action-->
	<frequency>4000</frequency>
	<duration>20</duration>
	<volume>128</volume>
</action>
</Actions>
<ActionLists>
	<actionlist id="158">
	<action id="148"/>
</actionlist>
</ActionLists>
<Labels>
	<label id="104">
	<type>15</type>
	<chars>Home</chars>
</label>
	<label id="164">
	<type>15</type>
	<chars>A</chars>
</label>
</Labels>
<Items>
	<item id="168">
	<type>3101</type>
	<position_x>10</position_x>
	<position_y>20</position_y>
	<dimension_width>30</dimension_width>
	<dimension_height>20</dimension_height>
	<font>1</font>
	<color_normal>3</color_normal>
	<color_pressed>1</color_pressed>
	<color_txt_normal>0</color_txt_normal>
	<color_txt_pressed>2</color_txt_pressed>
	<label id="164"/>
	<actionlist id="158"/>
	<udp_functionid>0</udp_functionid>
</item>
</Items>
<Pages>
	<page id="194">
	<type>4101</type>
	<item id="168"/>
</page>
</Pages>
<Modules>
	<module id="112">
	<type>8004</type>
	<position_x>0</position_x>
	<position_y>0</position_y>
	<dimension_width>100</dimension_width>
	<dimension_height>160</dimension_height>
	<name id="104"/>
	<firstpage id="194"/>
</module>
</Modules>
<SegHeaders>
	<segheader id="46">
	<version>V1.0</version>
	<creationdate>003;2002/05/17</creationdate>
	<creationtime>09:05:07</creationtime>
</segheader>
</SegHeaders>
<Settings>
	<settings id="78">
	<flags>3</flags>
	<lcdtimeout>1E</lcdtimeout>
	<buttonbacklighttimeout>A</buttonbacklighttimeout>
	<lcdbacklighttimeout>14</lcdbacklighttimeout>
	<keypresssound_duration>2</keypresssound_duration>
	<keypresssound_frequency>7000</keypresssound_frequency>
	<keypresssound_volume>128</keypresssound_volume>
	<successsound_duration>2</successsound_duration>
	<successsound_frequency>9000</successsound_frequency>
	<successsound_volume>128</successsound_volume>
	<failuresound_duration>4</failuresound_duration>
	<failuresound_frequency>4000</failuresound_frequency>
	<failuresound_volume>128</failuresound_volume>
</settings>
</Settings>
<CFRoots>
	<cfroot id="0">
	<version_major>1</version_major>
	<version_minor>7</version_minor>
	<oemid>BB81</oemid>
	<productid>12EF</productid>
	<segheader id="46"/>
	<settings id="78"/>
	<homemodule id="112"/>
</cfroot>
</CFRoots>
</ConfigurationFile>
)";

TEST_F(ReverseTest, SmallImageByteForByte) {
  ASSERT_EQ(reverse(smallImage().finish()), 0);
  EXPECT_EQ(xml(), crlf(kSmallXml));
  // Bitmap files are named after the bitmap's offset, so this name would appear if an absent
  // picture were followed as offset 0.
  EXPECT_FALSE(fs::exists(bitmaps() / "Bitmap_Id0.bmp"));
}

// Values patched into the root of smallImage(), with the text that names the case in a failure
// message.
struct RefusedCase {
  const char* what;
  std::uint8_t major, minor;
  std::uint32_t edition;
};

TEST_F(ReverseTest, ImagesTheReaderRefusesGiveCode1AndNoXml) {
  // The first case changes only the edition and the second only the version, so each refusal has a
  // single cause. In the third both version bytes are 0xFF, as in erased flash.
  const RefusedCase cases[] = {{"other edition", 1, 7, tw4800::kEditionLXA720},
                               {"version 1.06", 1, 6, tw4800::kEditionTW4800},
                               {"erased version", 0xFF, 0xFF, tw4800::kEditionTW4800}};
  for (const auto& c : cases) {
    ImageBuilder b = smallImage();
    // The minor version is byte 0 of the root and the major version byte 1; the edition takes the
    // four bytes from offset 2.
    b.w8(0, 1, c.major);
    b.w8(0, 0, c.minor);
    b.w32(0, 2, c.edition);
    EXPECT_EQ(reverse(b.finish()), tw4800::kReverseBadImage) << c.what;
    EXPECT_FALSE(fs::exists(xmlPath())) << c.what;
  }
  // An empty file and a missing one give the same code as a refused image, so the caller cannot
  // tell them apart by the code.
  EXPECT_EQ(reverse({}), tw4800::kReverseBadImage);
  EXPECT_EQ(tw4800::ReverseTranslate(dir.file("missing.bin"), xmlPath()), tw4800::kReverseBadImage);
  std::vector<std::uint8_t> big(kFlashSize + 1, 0);
  EXPECT_EQ(reverse(big), tw4800::kReverseBadImage) << "larger than the flash";
  EXPECT_FALSE(fs::exists(xmlPath()));
}

// The version bytes are written in hexadecimal, the form the forward direction reads.
TEST_F(ReverseTest, AcceptedVersions) {
  // 1.7 is accepted where 1.6 is refused above, and 2.0 shows that the minor byte does not decide
  // alone. 0xFF is accepted as a minor version beside major 0x0A, although 0xFF in both bytes is
  // refused. The texts are upper case without prefix or leading zero: 0x0A gives "A".
  const struct {
    std::uint8_t major, minor;
    const char* majorText;
    const char* minorText;
  } cases[] = {{1, 7, "1", "7"}, {2, 0, "2", "0"}, {1, 0x10, "1", "10"}, {0x0A, 0xFF, "A", "FF"}};
  for (const auto& c : cases) {
    ImageBuilder b = smallImage();
    b.w8(0, 1, c.major);
    b.w8(0, 0, c.minor);
    EXPECT_EQ(reverse(b.finish()), 0);
    EXPECT_STREQ(element("CFRoots", "cfroot", 0).child_value("version_major"), c.majorText);
    EXPECT_STREQ(element("CFRoots", "cfroot", 0).child_value("version_minor"), c.minorText);
  }
}

TEST_F(ReverseTest, ALabelRewrittenOnTheDeviceIsReadFromTheAppendArea) {
  ImageBuilder b = smallImage();
  auto bytes = b.finish();
  // As read back from the device: the button's label (164) replaced by "Radio" at 0x10000.
  bytes.resize(0x80000, 0xFF);
  // The label record is its length 5, its type 0x14, the text and a closing 0, eight bytes in all.
  // The type differs from the old label's 15, so the type check below also tells the two copies
  // apart.
  const std::uint8_t label[] = {5, 0x14, 'R', 'a', 'd', 'i', 'o', 0};
  std::copy(std::begin(label), std::end(label), bytes.begin() + 0x10000);
  // The last eight bytes of the 0x80000 byte image pair the old offset, 164, with the new one,
  // 0x10000. The word before them holds the end of the appended data: 0x10000 plus the label's 8
  // bytes is 0x10008.
  cf::writeU32(bytes.data(), 0x7FFF8, 164);
  cf::writeU32(bytes.data(), 0x7FFFC, 0x10000);
  cf::writeU32(bytes.data(), 0x7FFF4, 0x10008);
  ASSERT_EQ(reverse(bytes), 0);
  // The button record still holds 164; the reader maps it to the new place, and the reference in
  // the XML is written with the mapped offset, 65536 in decimal.
  EXPECT_STREQ(element("Items", "item", 168).child("label").attribute("id").value(), "65536");
  EXPECT_STREQ(element("Labels", "label", 0x10000).child_value("chars"), "Radio");
  EXPECT_STREQ(element("Labels", "label", 0x10000).child_value("type"), "14");
  EXPECT_FALSE(element("Labels", "label", 164)) << "the old copy is no longer referenced";
}

TEST_F(ReverseTest, SettingsMovedOnTheDeviceAreReferencedWhereTheyAreWritten) {
  ImageBuilder b = smallImage();
  auto bytes = b.finish();
  bytes.resize(0x80000, 0xFF);
  // The settings record is 26 bytes long, from 78 up to the label at 104. The copy differs from it
  // only in byte 4, the LCD timeout, which becomes 0x3C instead of 0x1E and so shows which copy
  // was read.
  std::copy(bytes.begin() + 78, bytes.begin() + 78 + 26, bytes.begin() + 0x10000);
  bytes[0x10000 + 4] = 0x3C;
  cf::writeU32(bytes.data(), 0x7FFF8, 78);
  cf::writeU32(bytes.data(), 0x7FFFC, 0x10000);
  // The end of the appended data again: 0x10000 + 26 = 0x1001A.
  cf::writeU32(bytes.data(), 0x7FFF4, 0x1001A);
  ASSERT_EQ(reverse(bytes), 0);
  // The root still holds 78, so the moved offset has to be applied to the root's own pointers as
  // well as to those in items.
  EXPECT_STREQ(element("CFRoots", "cfroot", 0).child("settings").attribute("id").value(), "65536");
  EXPECT_STREQ(element("Settings", "settings", 0x10000).child_value("lcdtimeout"), "3C");
  // The old record at 78 must not be written beside the new one.
  EXPECT_EQ(count("Settings"), 1u);
}

TEST_F(ReverseTest, ModulesPagesAndItemsAsTheWalkFindsThem) {
  ImageBuilder b;
  const auto home = b.module(cf::kTypeHomeModule, 0);
  const auto dev1 = b.module(cf::kTypeDeviceModule, b.label("TV"));
  const auto dev2 = b.module(cf::kTypeDeviceModule, 0);
  // The first device module can be reached in two ways, from the home module's next and from the
  // root's device pointer. It must still come out once, so the count below is three and not more.
  b.w32(home, cf::CfModuleRecord::kNext, dev1);
  b.w32(dev1, cf::CfModuleRecord::kNext, dev2);
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  b.w32(0, cf::CfRootRecord::kDeviceModule, dev1);
  const auto unvisited = b.actionList({b.delay(5)});
  // This field holds the offset of an action list in an ordinary button but a gid in this type.
  // 0x1F must be written as a number and not followed as an offset.
  const auto gidButton = b.button(1, 2, 0, 0x1F, cf::kTypeButtonGid);
  b.w16(gidButton, cf::CfButtonRecord::kActionOrGid + 2, 0);
  // Type 0x7001 has a label and a list set like a button, so the test can show that neither is
  // written for it.
  const auto item70 = b.button(3, 4, b.label("x"), unvisited, 0x7001);
  // The key's list is empty but real: it gets its own actionlist element and is the single one
  // counted at the end. The function id 26 is written in hexadecimal, as 1A.
  const auto hard = b.hardKey(0x05, b.actionList({}), 26);
  b.keys(dev1, {hard});
  b.page(dev1, {gidButton, item70});
  ASSERT_EQ(reverse(b.finish()), 0);

  EXPECT_EQ(count("Modules"), 3u) << "the home module's next is written once, from the device chain";
  const auto h = element("Modules", "module", home);
  // A missing first page or name is written as a reference to id 0 and not left out.
  EXPECT_STREQ(h.child("firstpage").attribute("id").value(), "0") << "a module with no pages";
  EXPECT_STREQ(h.child("name").attribute("id").value(), "0");
  EXPECT_STREQ(h.child("next").attribute("id").value(), std::to_string(dev1).c_str());
  const auto d1 = element("Modules", "module", dev1);
  EXPECT_STREQ(d1.child_value("type"), "8008");
  EXPECT_STREQ(d1.child("key").attribute("id").value(), std::to_string(hard).c_str());

  const auto g = element("Items", "item", gidButton);
  EXPECT_STREQ(g.child_value("gid"), "1F");
  EXPECT_FALSE(g.child("actionlist"));
  EXPECT_FALSE(g.child("udp_functionid"));
  EXPECT_FALSE(element("ActionLists", "actionlist", unvisited)) << "a 0x70 item's list is not visited";
  const auto i70 = element("Items", "item", item70);
  EXPECT_STREQ(i70.child_value("type"), "7001");
  EXPECT_EQ(std::distance(i70.children().begin(), i70.children().end()), 1) << "type only";
  const auto k = element("Items", "item", hard);
  EXPECT_STREQ(k.child_value("udp_functionid"), "1A");
  EXPECT_TRUE(k.child("actionlist"));
  EXPECT_EQ(count("ActionLists"), 1u);
}

TEST_F(ReverseTest, LabelsAndEveryActionKind) {
  ImageBuilder b;
  const auto home = b.module(cf::kTypeHomeModule, b.label("TV-1"));
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  const auto target = b.button(0, 0, b.label(""));
  // The page starts empty because the alias actions below need its offset, while the button that
  // holds those actions can only be built after them. Its items are filled in once both buttons
  // exist.
  const auto p1 = b.page(home, {});
  const auto ext = b.extData(0x12, 0x345, 0x678);
  std::vector<std::uint8_t> ir = {0x00, 0x80 | 0x00, 3, 0, 0xA1, 0xB2, 0xC3, 0};
  // The first two bytes become 0x8064 with the low byte first. The top bit is written as the flag
  // and the rest as the number, which gives the duration "1;100". The next two bytes are the
  // count, 3, so the last byte of the block is not a code.
  ir[0] = 100;
  const auto irAction = b.blockAction(cf::kTypeIRCode, ir);
  // Function id 26, duration 5 without the top bit, then the offset of the extended data. They
  // come out as "1A", "0;5" and a reference to ext.
  std::vector<std::uint8_t> sdb = {26, 0, 5, 0};
  for (auto x : ImageBuilder::words({ext})) sdb.push_back(x);
  // The checks below address these by index, so a new kind belongs at the end or the indices must
  // follow.
  const std::uint32_t actions[] = {
      b.blockAction(cf::kTypeButtonAlias, ImageBuilder::words({home, target})),
      b.blockAction(cf::kTypeKeyAlias, {0, 0, 0, 0, 7, 0}),
      b.blockAction(cf::kTypeJumpAlias, ImageBuilder::words({home, p1})),
      b.delay(1500),
      irAction,
      b.action(cf::kTypeDBCode, 0x8000 | 12),
      b.blockAction(cf::kTypeSpecificDBCode, sdb),
      b.action(0x0A11, 0),
  };
  const auto list = b.actionList(std::vector<std::uint32_t>(std::begin(actions), std::end(actions)));
  const auto button = b.button(0, 0, 0, list);
  // Completes the page begun above with a count of two and an array of the two button offsets.
  // With target in that array, the button alias can be given a page.
  b.w32(p1, cf::CfPageRecord::kItemCount, 2);
  b.w8(p1, cf::CfPageRecord::kItemCount, 2);
  b.w32(p1, cf::CfPageRecord::kItemArray, b.array({target, button}));
  ASSERT_EQ(reverse(b.finish()), 0);

  // finish() leaves the builder readable, so the offsets of nested records can still be fetched
  // from it.
  const auto name = element("Labels", "label", b.r32(home + cf::CfModuleRecord::kName));
  std::vector<std::string> codes;
  for (auto c : name.children("extended_char")) codes.push_back(c.child_value());
  // The label "TV-1" is written as one element per character with decimal codes: T is 84, V is 86,
  // the hyphen 45 and 1 is 49. The letters are converted too, not just the hyphen.
  EXPECT_EQ(codes, (std::vector<std::string>{"84", "86", "45", "49"}));
  const auto empty = element("Labels", "label", b.r32(target + cf::CfButtonRecord::kLabel));
  // An empty label keeps its chars element, so both its presence and its empty text are checked.
  EXPECT_TRUE(empty.child("chars"));
  EXPECT_STREQ(empty.child_value("chars"), "");

  // Each call parses the XML again, so a result must be used up before the next call. The loop
  // over the IR codes keeps to this by calling nothing in its body that parses.
  auto a = [&](int i) { return element("Actions", "action", actions[i]); };
  // The alias record stores only the module and the button. The page in the XML is looked up as
  // the one whose items include that button.
  EXPECT_STREQ(a(0).child("pageptr").attribute("id").value(), std::to_string(p1).c_str());
  EXPECT_STREQ(a(0).child("buttonptr").attribute("id").value(), std::to_string(target).c_str());
  // The key alias holds four bytes for a module, 0 here, and then the key number 7, which is
  // written as it stands and not as an offset.
  EXPECT_STREQ(a(1).child("keyid").attribute("id").value(), "7");
  EXPECT_STREQ(a(2).child("pageptr").attribute("id").value(), std::to_string(p1).c_str());
  EXPECT_STREQ(a(3).child_value("duration"), "1500");
  EXPECT_STREQ(a(4).child_value("duration"), "1;100");
  std::vector<std::string> ircodes;
  for (auto c : a(4).children("code")) ircodes.push_back(c.child_value());
  EXPECT_EQ(ircodes, (std::vector<std::string>{"A1", "B2", "C3"}));
  // 0x8000 | 12 splits in the same way as the IR duration: top bit 1, rest 12.
  EXPECT_STREQ(a(5).child_value("duration"), "1;12");
  EXPECT_STREQ(a(6).child_value("udp_functionid"), "1A");
  EXPECT_STREQ(a(6).child_value("duration"), "0;5");
  EXPECT_STREQ(a(6).child("extdata").attribute("id").value(), std::to_string(ext).c_str());
  EXPECT_STREQ(element("ExtendedData", "extdata", ext).child_value("udp_qdxcodesetid"), "345");
  EXPECT_STREQ(a(7).child_value("type"), "0A11");
  EXPECT_FALSE(a(7).first_child().next_sibling()) << "kinds without names write their type only";
}

TEST_F(ReverseTest, AButtonLinkToAButtonOnNoPageWritesPage0) {
  ImageBuilder b;
  const auto home = b.module(cf::kTypeHomeModule, 0);
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  // This button is in the image but in no page's item array. The only page holds another button,
  // whose action links to this one, so the search for its page finds nothing.
  const auto lonely = b.button(0, 0);
  const auto alias = b.blockAction(cf::kTypeButtonAlias, ImageBuilder::words({home, lonely}));
  b.page(home, {b.button(0, 0, 0, b.actionList({alias}))});
  ASSERT_EQ(reverse(b.finish()), 0);
  // The link is still written, with 0 as its page, and the translation counts as successful.
  EXPECT_STREQ(element("Actions", "action", alias).child("pageptr").attribute("id").value(), "0");
}

TEST_F(ReverseTest, VersionTextIsEscapedUtf8) {
  ImageBuilder b = smallImage();
  const std::uint32_t seg = b.r32(cf::CfRootRecord::kSegHeader);
  // Twenty bytes fill the version field with no closing 0, so the reader has to stop at the
  // field's length. 0xE9 and 0x80 are "é" and "€" in Windows-1252, and the expected text has them
  // in UTF-8 as C3 A9 and E2 82 AC.
  const char text[20] = {'R', '&', 'D', ' ', '<', '1', '>', ' ', '\xE9', '\x80', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
  for (int i = 0; i < 20; ++i) b.w8(seg, i, static_cast<std::uint8_t>(text[i]));
  ASSERT_EQ(reverse(b.finish()), 0);
  // The parser has already undone the escapes, so plain "&" and "<" are expected. If the output
  // held them unescaped, parsed() would report that it is not well-formed.
  EXPECT_STREQ(element("SegHeaders", "segheader", seg).child_value("version"),
               "R&D <1> \xC3\xA9\xE2\x82\xAC" "ZZZZZZZZZZ")
      << "all 20 bytes when none is 0";
}

TEST_F(ReverseTest, EveryLineEndsInCrLf) {
  ASSERT_EQ(reverse(smallImage().finish()), 0);
  const std::string text = xml();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The index is tested first, so a "\n" at the very start fails the check without a read before
    // the text.
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "at " << i;
    }
  }
  EXPECT_TRUE(text.ends_with("</CFRoots>\r\n</ConfigurationFile>\r\n"));
}

// A small image whose button shows a bitmap, so that a walk writes a bitmap file.
ImageBuilder imageWithBitmap(std::uint32_t* bitmap = nullptr) {
  // The bitmap is appended after the existing records, so the ids known from smallImage() stay the
  // same.
  ImageBuilder b = smallImage();
  const std::uint32_t home = b.r32(cf::CfRootRecord::kHomeModule);
  const std::uint32_t page = b.r32(home + cf::CfModuleRecord::kFirstPage);
  // Two reads: the page gives the offset of its item array, and the first entry of that array is
  // the offset of the button.
  const std::uint32_t item = b.r32(b.r32(page + cf::CfPageRecord::kItemArray));
  const auto bm = b.bitmap(4, 2, {0, 1, 2, 3, 3, 2, 1, 0});
  b.w32(item, cf::CfButtonRecord::kBitmapNormal, bm);
  // The offset is handed out for tests that build the file name Bitmap_Id<offset>.bmp; the others
  // pass nothing.
  if (bitmap) *bitmap = bm;
  return b;
}

TEST_F(ReverseTest, AFailedXmlIsAFailureAndReplacesNothing) {
  // The output names a folder: refused before anything is written, also beside the folder.
  ASSERT_TRUE(writeBytes(imagePath(), imageWithBitmap().finish()));
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  // Each spelling ends at a folder and names no file. Depending on the spelling, a Bitmaps folder
  // could turn up beside "out" or inside it, so the loop looks in both places.
  for (const std::string& path : {out.string(), out.string() + "/", out.string() + "\\", out.string() + "/.",
                                  out.string() + "/.."}) {
    EXPECT_EQ(tw4800::ReverseTranslate(imagePath(), path), tw4800::kReverseXmlNotWritten) << path;
    EXPECT_FALSE(fs::exists(bitmaps())) << path;
    EXPECT_FALSE(fs::exists(out / "Bitmaps")) << path;
    EXPECT_TRUE(fs::is_empty(out)) << path;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "image and out only";

  // A missing output folder (an image without bitmaps, so no later code overwrites 2).
  ASSERT_TRUE(writeBytes(imagePath(), smallImage().finish()));
  // The call does not create the folder. Its code is the one for the bitmap folder, although this
  // image has no bitmaps.
  const std::string missing = dir.file("missing/panelsmith.xml");
  EXPECT_EQ(tw4800::ReverseTranslate(imagePath(), missing), tw4800::kReverseNoBitmapFolder);
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ReverseTest, AnExistingXmlIsReplacedWhole) {
  // The temporary stream is closed at the end of the statement, so the old text is on disk before
  // the translation starts.
  std::ofstream(xmlPath()) << "old";
  ASSERT_EQ(reverse(smallImage().finish()), 0);
  EXPECT_EQ(xml(), crlf(kSmallXml));
  std::size_t entries = 0;
  // The iterator also lists hidden names, so a leftover scratch file would be counted. The two
  // entries are the image and the XML, which means that no Bitmaps folder stays for an image
  // without pictures.
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u) << "no temporary file stays behind";
}

// Chains that come back on themselves in a whole image. Pointers past the image's end make it
// damaged (damaged_image_test.cpp).
TEST_F(ReverseTest, DamagedPointersAndCountsAreSkipped) {
  ImageBuilder b = smallImage();
  const std::uint32_t home = b.r32(cf::CfRootRecord::kHomeModule);
  const std::uint32_t page = b.r32(home + cf::CfModuleRecord::kFirstPage);
  // The walk has to notice offsets it has already visited, or it would not end. The page leads to
  // itself, and the home module is reached from the root's home pointer, from its own next and
  // from the device pointer, yet each is written once.
  b.w32(page, cf::CfPageRecord::kNext, page);                 // a page chain back onto itself
  b.w32(home, cf::CfModuleRecord::kNext, home);               // and a module chain
  b.w32(0, cf::CfRootRecord::kDeviceModule, home);
  // These offsets point past the end of the image, but as they are not followed they must not make
  // it count as damaged.
  b.w32(home, cf::CfModuleRecord::kIcon, 0xFFFFFFFF);  // fields the walk does not follow
  b.w32(page, cf::CfPageRecord::kTemplated, 0x00FFFFFC);
  ASSERT_EQ(reverse(b.finish()), 0);
  EXPECT_EQ(count("Modules"), 1u);
  EXPECT_EQ(count("Pages"), 1u);
  EXPECT_EQ(count("ExtendedData"), 0u);
}

TEST_F(ReverseTest, AnImageThatWouldNeedAnEndlessDocumentIsRefused) {
  // 5,000 actions sharing one IR code block of 60,000 bytes.
  ImageBuilder b;
  const auto home = b.module(cf::kTypeHomeModule, 0);
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  // The block starts with a two-byte duration and a two-byte count, followed by the codes. 60,000
  // is 0xEA60, stored low byte first as 0x60, 0xEA.
  std::vector<std::uint8_t> block(4 + 60000, 0x11);
  block[2] = 0x60;
  block[3] = 0xEA;
  // This action is put into no list. It only places the block in the image, and its pointer, two
  // bytes into the record after the type, is then read back for sharing.
  const auto first = b.blockAction(cf::kTypeIRCode, block);
  const std::uint32_t blockAt = b.r32(first + 2);
  std::vector<std::uint32_t> buttons;
  // 20 lists of 250 actions give 5,000, each pointing at the same 60,000 codes. Written out, that
  // would be 300,000,000 code elements from a single stored block, so a limit on the image's size
  // alone cannot catch it.
  for (int l = 0; l < 20; ++l) {
    std::vector<std::uint32_t> actions;
    for (int i = 0; i < 250; ++i) actions.push_back(b.action(cf::kTypeIRCode, blockAt));
    buttons.push_back(b.button(0, 0, 0, b.actionList(actions)));
  }
  // A page takes at most 100 buttons, and std::min keeps the last slice within the vector. The 20
  // buttons here fit on one page.
  for (std::size_t i = 0; i < buttons.size(); i += 100)
    b.page(home, std::vector<std::uint32_t>(buttons.begin() + i, buttons.begin() + std::min(buttons.size(), i + 100)));
  // The refusal leaves no XML behind, not even a partial one.
  EXPECT_EQ(reverse(b.finish()), tw4800::kReverseBadImage);
  EXPECT_FALSE(fs::exists(xmlPath()));
}

TEST_F(ReverseTest, AnOutputPathWithoutFolderWritesNoBitmaps) {
  std::uint32_t bm = 0;
  ASSERT_TRUE(writeBytes(imagePath(), imageWithBitmap(&bm).finish()));
  const fs::path cwd = fs::current_path();
  // The working directory belongs to the whole process, so it is put back right after the call,
  // before the checks and before the temporary folder is removed.
  fs::current_path(dir.path());
  const int code = tw4800::ReverseTranslate(imagePath(), "panelsmith.xml");
  fs::current_path(cwd);
  // This code does not mean that nothing was written: the XML is complete, and its bitmap element
  // names a file that does not exist.
  EXPECT_EQ(code, tw4800::kReverseNoOutputFolder);
  EXPECT_FALSE(fs::exists(bitmaps()));
  EXPECT_STREQ(element("Bitmaps", "bitmap", bm).child_value("data"), ("Bitmap_Id" + std::to_string(bm) + ".bmp").c_str());
}

// Backslashes in the output path are separators, as in the paths the forward direction reads.
TEST_F(ReverseTest, BackslashesInTheOutputPathAreSeparators) {
  std::uint32_t bm = 0;
  ASSERT_TRUE(writeBytes(imagePath(), imageWithBitmap(&bm).finish()));
  fs::create_directory(dir.path() / "up");
  // On Linux a backslash is an ordinary character in a file name. Without the conversion this path
  // would name a single file beside the temporary folder, and nothing would arrive in "up".
  const std::string out = dir.path().string() + "\\up\\panelsmith.xml";
  ASSERT_EQ(tw4800::ReverseTranslate(imagePath(), out), 0);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "up" / "panelsmith.xml"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "up" / "Bitmaps" / ("Bitmap_Id" + std::to_string(bm) + ".bmp")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "image and up only";
}

// An image path that names no regular file is refused at once: a FIFO would block the open.
TEST_F(ReverseTest, AnImagePathThatIsNoRegularFileGivesCode1) {
  const std::string fifo = dir.file("fifo.bin");
  // This must stop the test on failure, because a missing file gives the same code as a FIFO and
  // the check below would pass without testing one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& in : {fifo, dir.path().string()}) {
    EXPECT_EQ(tw4800::ReverseTranslate(in, xmlPath()), tw4800::kReverseBadImage) << in;
    EXPECT_FALSE(fs::exists(xmlPath())) << in;
  }
}

}  // namespace

namespace {

std::vector<std::string> childNames(pugi::xml_node n) {
  // Keeps document order and repeated names, so a comparison catches a moved, missing or doubled
  // element.
  std::vector<std::string> out;
  for (auto c : n.children()) out.push_back(c.name());
  return out;
}

TEST_F(ReverseTest, MultiStateItemsAndPanels) {
  ImageBuilder b;
  const auto home = b.module(cf::kTypeHomeModule, 0);
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  const auto bm1 = b.bitmap(4, 1, {0, 1, 2, 3});
  const auto bm2 = b.bitmap(4, 1, {3, 2, 1, 0});
  // The record is sized for two bitmaps, and its array of offsets lies inside it: the pointer is
  // set to ms + 20, with the entries at 20 and 24.
  const auto ms = b.add(cf::CfMultiStateRecord::size(2));
  b.w16(ms, 0, 0x2C80);
  b.w8(ms, cf::CfMultiStateRecord::kFont, 2);
  // The four colours share one byte. The second of them, 2, is read back below as
  // color_txt_normal.
  b.w8(ms, cf::CfMultiStateRecord::kColours, cf::packColours(1, 2, 3, 0));
  b.w8(ms, cf::CfMultiStateRecord::kX, 9);
  b.w8(ms, cf::CfMultiStateRecord::kBitmapCount, 2);
  b.w32(ms, cf::CfMultiStateRecord::kBitmapArray, ms + 20);
  b.w32(ms, 20, bm1);
  b.w32(ms, 24, bm2);
  b.w16(ms, cf::CfMultiStateRecord::kStatusId, 0x1C);
  b.w16(ms, cf::CfMultiStateRecord::kGid, 0x33);
  const auto panel = b.add(cf::CfPanelRecord::kSize);
  b.w16(panel, 0, 0x2000);
  // The panel shares bm1 with the multi-state item, and a bitmap is written once however many
  // items use it. The Bitmaps section therefore ends with two entries, not three.
  b.w32(panel, cf::CfPanelRecord::kBitmap, bm1);
  b.w32(panel, cf::CfPanelRecord::kLabel, b.label("P"));
  b.page(home, {ms, panel});
  ASSERT_EQ(reverse(b.finish()), 0);

  const auto m = element("Items", "item", ms);
  EXPECT_EQ(childNames(m),
            (std::vector<std::string>{"type", "position_x", "position_y", "dimension_width",
                                      "dimension_height", "font", "statusid", "color_normal",
                                      "color_pressed", "color_txt_normal", "color_txt_pressed",
                                      "image", "gid", "image"}));
  EXPECT_STREQ(m.child_value("position_x"), "9");
  EXPECT_STREQ(m.child_value("font"), "2");
  // The status id and the gid are written in hexadecimal, 0x1C as "1C", while the position and the
  // font are decimal.
  EXPECT_STREQ(m.child_value("statusid"), "1C");
  EXPECT_STREQ(m.child_value("color_txt_normal"), "2");
  EXPECT_STREQ(m.child_value("gid"), "33");
  EXPECT_STREQ(m.child("image").attribute("id").value(), std::to_string(bm1).c_str());
  EXPECT_STREQ(m.child("image").next_sibling("image").attribute("id").value(),
               std::to_string(bm2).c_str());
  const auto p = element("Items", "item", panel);
  // A panel writes neither font nor colours, and its picture is called bitmap_normal where the
  // multi-state item has image.
  EXPECT_EQ(childNames(p), (std::vector<std::string>{"type", "position_x", "position_y", "dimension_width",
                                                     "dimension_height", "label", "bitmap_normal"}));
  EXPECT_STREQ(element("Labels", "label", b.r32(panel + cf::CfPanelRecord::kLabel)).child_value("chars"), "P");
  EXPECT_EQ(count("Bitmaps"), 2u);
}

}  // namespace
