// The library's exports, called through the shared library as the editor calls them.
#include "TW4800_Translate.h"
#include "support.h"

namespace tw4800::translator::testing {
namespace {

// One home module with no name, pages or keys, so the image holds nothing optional and its length
// can be worked out by hand.
std::string minimalXml() {
  return config(obj("Modules", "module", 1, el("type", "8004")), ref("homemodule", 1));
}

TEST_F(TranslatorTest, ForwardExportWritesTheImage) {
  writeText(xmlPath(), minimalXml());
  EXPECT_EQ(TW4800_Translate(xmlPath().string(), imagePath().string(), 1, 0), 1);
  const Bytes img = image();
  // The lengths add up to 140. The module's 36 bytes come last, so its offset is 46 + 32 + 26 =
  // 104, which the next check expects.
  ASSERT_EQ(img.size(), 46u + 32 + 26 + 36);
  EXPECT_EQ(u32(img, cf::CfRootRecord::kHomeModule), 104u);
  // Any non-zero direction is forward; the base offsets every pointer.
  EXPECT_EQ(TW4800_Translate(xmlPath().string(), imagePath().string(), 7, 0x800000), 1);
  // The base is added to the stored pointers, not to positions in the file: the module is still at
  // byte 104, but its pointer reads 0x800068.
  EXPECT_EQ(u32(image(), cf::CfRootRecord::kHomeModule), 0x800000u + 104);
  EXPECT_EQ(u32(image(), cf::CfRootRecord::kEndOfImage), 0x800000u + 140);
}

TEST_F(TranslatorTest, ForwardExportFailsWithoutTouchingTheReverseError) {
  // Taken first because the error value outlives a call, and an earlier test in the same process
  // may have left it non-zero.
  const int before = TW4800_GetError();
  EXPECT_EQ(TW4800_Translate("", imagePath().string(), 1, 0), 0);
  EXPECT_EQ(TW4800_Translate((dir() / "none.xml").string(), imagePath().string(), 1, 0), 0);
  // Covers both failed calls, the empty input path and the missing file: neither may leave an
  // image behind.
  EXPECT_FALSE(fs::exists(imagePath()));
  EXPECT_EQ(TW4800_GetError(), before);
}

TEST_F(TranslatorTest, ReverseExportReportsAnUnreadableImage) {
  // Direction 0 selects reverse, with the image as the input and the XML as the output. The input
  // does not exist, so the call must fail, set error 1 and create no XML.
  EXPECT_EQ(TW4800_Translate((dir() / "none.bin").string(), (dir() / "out.xml").string(), 0, 0), 0);
  EXPECT_EQ(TW4800_GetError(), 1);
  EXPECT_FALSE(fs::exists(dir() / "out.xml"));
}

}  // namespace
}  // namespace tw4800::translator::testing

#if defined(TW4800_HAVE_REVERSE)
namespace tw4800::translator::testing {
namespace {

// Forward, reverse, forward again: the two images must be equal.
void expectRoundTrip(TranslatorTest& t, const fs::path& xml, const fs::path& image, const fs::path& dir) {
  // The ASSERT macros return from this helper only, not from the calling test. That is enough
  // here, as each later step needs the file made by the one before.
  ASSERT_EQ(TW4800_Translate(xml.string(), image.string(), 1, 0), 1);
  // The reverse output goes to a folder of its own, so the source XML and the first image stay
  // untouched for the comparison. The folder is created here because writeText, which would do it,
  // is not used for this file.
  const fs::path back = dir / "UPLOAD" / "panelsmith.xml";
  fs::create_directories(back.parent_path());
  ASSERT_EQ(TW4800_Translate(image.string(), back.string(), 0, 0), 1) << TW4800_GetError();
  EXPECT_EQ(TW4800_GetError(), 0);
  const fs::path again = dir / "UPLOAD" / "panelsmith.cf";
  ASSERT_EQ(TW4800_Translate(back.string(), again.string(), 1, 0), 1);
  // Images are compared, not XML, since the reverse may choose other ids or another order and
  // still describe the same configuration.
  EXPECT_EQ(readBytes(again), readBytes(image)) << firstDifference(readBytes(again), readBytes(image));
  (void)t;
}

TEST_F(TranslatorTest, RoundTripWithDeviceFoldersAndBitmaps) {
  // A 3 x 2 picture of the four greys.
  Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  // The 30 bytes above end with the bit depth, 24. Zeros fill the header to 54 bytes, which also
  // sets the compression field to none.
  bmp.resize(54, 0);
  // A row takes 3 x 3 = 9 bytes and is padded to 12, hence the three zeros closing each one. Two
  // rows make 24 bytes, and the whole file 78.
  const std::uint8_t px[] = {0,    0,    0, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0, 0, 0,
                             0xFF, 0xFF, 0xFF, 0, 0, 0, 0x55, 0x55, 0x55, 0, 0, 0};
  bmp.insert(bmp.end(), std::begin(px), std::end(px));
  // The place must agree with the bitmap's data element below, whose path is relative and uses
  // backslashes, while the XML lies in DATA.
  writeBytes(dir() / "DATA" / "Bitmaps" / "Bitmap_id1.bmp", bmp);
  // Sharing is deliberate in this input: bitmap 1 serves both items and is also the pressed
  // picture of item 2, and module 2 is reached through module 1's next as well as from the root.
  // The forward walk therefore meets these nodes more than once.
  const std::string xml = config(
      obj("Bitmaps", "bitmap", 1, el("type", "1800") + el("data", ".\\Bitmaps\\Bitmap_id1.bmp")) + label(1, "Home") +
          label(2, "TV") + label(3, "On") + beep(1, 4000, 128, 5) + actionList(1, {1}) +
          obj("Actions", "action", 2, el("type", "0D31") + el("duration", "0;3")) + actionList(2, {2}) +
          obj("ExtendedData", "extdata", 3, el("udp_qdxcodesetid", "12") + el("udp_qdxdeviceid", "1") + el("udp_qdxbrandid", "7")) +
          obj("Items", "item", 1, el("type", "3101") + ref("bitmap_normal", 1) + ref("label", 3) + ref("actionlist", 1)) +
          obj("Items", "item", 2,
              el("type", "3101") + ref("bitmap_normal", 1) + ref("bitmap_pressed", 1) + el("udp_functionid", "9") +
                  ref("actionlist", 2)) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 1)) +
          obj("Pages", "page", 2, el("type", "4101") + ref("item", 2)) +
          obj("Modules", "module", 1, el("type", "8004") + ref("name", 1) + ref("firstpage", 1) + ref("next", 2)) +
          obj("Modules", "module", 2,
              el("type", "8008") + ref("name", 2) + ref("firstpage", 2) + ref("extdata", 3) + ref("firstpage", 2)),
      ref("homemodule", 1) + ref("devicemodule", 2));
  writeText(xmlPath(), xml);
  expectRoundTrip(*this, xmlPath(), imagePath(), dir());
}

// An image read back into XML and translated again is the same image.
TEST_F(TranslatorTest, ReverseThenForwardGivesTheSameImage) {
  // Covers what the bitmap test leaves out: an action holding code bytes, a jump to a page reached
  // only through another page's next, an item with a gid, and keys attached to the module. Action
  // 1 sits in both action lists, so one action is shared between an item and a key.
  const std::string xml = config(
      label(1, "Home") + label(2, "Mute 2") + beep(1, 4000, 128, 25) +
          obj("Actions", "action", 2, el("type", "0D30") + el("duration", "1;5") + el("code", "a") + el("code", "ff")) +
          obj("Actions", "action", 3, el("type", "0D0A") + ref("moduleptr", 1) + ref("pageptr", 2)) +
          actionList(1, {1, 2, 3}) + actionList(2, {1}) +
          obj("Items", "item", 1,
              el("type", "3101") + el("color_normal", "3") + el("font", "2") + el("position_x", "10") +
                  el("position_y", "21") + el("dimension_width", "80") + el("dimension_height", "30") +
                  ref("label", 2) + el("udp_functionid", "5") + ref("actionlist", 1)) +
          obj("Items", "item", 2, el("type", "3989") + el("gid", "12")) +
          obj("Items", "item", 3, el("type", "3901") + el("udp_functionid", "7") + ref("actionlist", 2)) +
          obj("Pages", "page", 1, el("type", "4101") + ref("item", 1) + ref("next", 2)) +
          obj("Pages", "page", 2, el("type", "4101")) +
          obj("Modules", "module", 1,
              el("type", "8004") + el("dimension_width", "100") + el("dimension_height", "139") + ref("name", 1) +
                  ref("firstpage", 1) + ref("key", 2) + ref("key", 3)),
      ref("homemodule", 1));
  writeText(xmlPath(), xml);
  ASSERT_EQ(TW4800_Translate(xmlPath().string(), imagePath().string(), 1, 0), 1);
  const fs::path back = dir() / "UPLOAD" / "panelsmith.xml";
  fs::create_directories(back.parent_path());
  // On failure the reverse error code is printed with the message, as the return value alone does
  // not tell the cause.
  ASSERT_EQ(TW4800_Translate(imagePath().string(), back.string(), 0, 0), 1) << TW4800_GetError();
  EXPECT_EQ(TW4800_GetError(), 0);
  const fs::path again = dir() / "UPLOAD" / "panelsmith.cf";
  // Works from the XML the reverse wrote, not from the source XML, so a field lost on the way back
  // would show up as a difference in the image.
  ASSERT_EQ(TW4800_Translate(back.string(), again.string(), 1, 0), 1);
  EXPECT_EQ(readBytes(again), image()) << firstDifference(readBytes(again), image());
}

}  // namespace
}  // namespace tw4800::translator::testing
#endif
