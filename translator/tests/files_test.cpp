// Files around a translation: bitmap paths, the converter's boxes, stream files, unreadable
// input and unwritable output.
#include <unistd.h>

#include <thread>

#include "bmp_builder.h"
#include "support.h"

namespace tw4800::translator::testing {
namespace {

// Tests here write small one-colour pictures to the test folder, name them in a configuration and
// check what reaches the image, the stream folder and the message boxes. withBitmaps puts the
// paths on the buttons of one page in the order given, and streamOf follows the image's pointers
// back to the stream of the button with that index. In the stream of a 2 x 1 picture byte 32 tells
// the colours apart: 0xF0 for white and 0x50 for 0x555555. The failure tests check that no image
// appears, or that an older one keeps its bytes.
Bytes picture(std::uint32_t rgb, int width = 2, int height = 1) {
  bitmap::testing::BmpSpec s{.width = width, .height = height, .bitsPerPixel = 24};
  s.data = bitmap::testing::packRows(width, height, 24, false,
                                     std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), rgb));
  return bitmap::testing::makeBmp(s);
}

// One bitmap per `data` text, each on its own button of the home page.
std::string withBitmaps(const std::vector<std::string>& data) {
  std::string objects, refs;
  // Ids count from 1 because 0 means "none" in a reference, while `data` counts from 0. Bitmap i
  // and item i belong together, so the path data[0] ends up on button 0 of streamOf. An empty list
  // gives a valid page without items.
  for (unsigned i = 1; i <= data.size(); ++i) {
    objects += obj("Bitmaps", "bitmap", i, el("type", "1800") + el("data", data[i - 1]));
    objects += obj("Items", "item", i, el("type", "3101") + ref("bitmap_normal", i));
    refs += ref("item", i);
  }
  return config(objects + obj("Pages", "page", 1, el("type", "4101") + refs) +
                    obj("Modules", "module", 1, el("type", "8004") + ref("firstpage", 1)),
                ref("homemodule", 1));
}

// The stream of the bitmap of button i (0-based) of the home page.
Bytes streamOf(const Bytes& img, int i) {
  const std::uint32_t page = u32(img, u32(img, cf::CfRootRecord::kHomeModule) + cf::CfModuleRecord::kFirstPage);
  // Array entries are four-byte pointers, hence 4 * i.
  const std::uint32_t button = u32(img, u32(img, page + cf::CfPageRecord::kItemArray) + 4 * i);
  const std::uint32_t bmp = u32(img, button + cf::CfButtonRecord::kBitmapNormal);
  // The bitmap record holds the stream's length as a 16-bit value at offset 2 and the stream
  // itself from offset 4. That length includes the byte which pads an odd stream to an even size.
  return Bytes(img.begin() + bmp + 4, img.begin() + bmp + 4 + u16(img, bmp + 2));
}

TEST_F(TranslatorTest, BitmapPathsResolveWithoutRegardToCaseOrSeparator) {
  writeBytes(dir() / "DATA" / "Bitmaps" / "Bitmap_id1.bmp", picture(0xFFFFFF));
  // The path differs from the file on disk in its leading ".\", its backslashes and the case of
  // both names, yet must find that file.
  const ForwardResult r = translate(withBitmaps({".\\BITMAPS\\bitmap_ID1.BMP"}));
  ASSERT_TRUE(r.ok) << r.error;
  const Bytes stream = streamOf(image(), 0);
  ASSERT_EQ(stream.size(), 34u);
  // Byte 32 is the last one before the padding and holds both pixels, so its value shows that the
  // right picture was read.
  EXPECT_EQ(stream[32], 0xF0);
}

// A stream file takes the picture's name with "dta" and the next conversion of that name writes
// over it, a longer old file cut to the stream's length.
TEST_F(TranslatorTest, StreamFileTakesThePicturesNameAndIsWrittenOver) {
  writeBytes(dir() / "DATA" / "Bitmaps" / "a.bmp", picture(0xFFFFFF));
  // Without an extension there is nothing to keep in front of "dta", so this picture's stream file
  // is called just "dta" and not "noext.dta".
  writeBytes(dir() / "DATA" / "Bitmaps" / "noext", picture(0x555555));
  fs::create_directories(streamFolder());
  // The old file is longer than the 33 bytes of the new stream. If it were written over without
  // being cut, the comparison below would find bytes of 0x77 at its end.
  writeBytes(streamFolder() / "a.dta", Bytes(100, 0x77));
  ASSERT_TRUE(translate(withBitmaps({"Bitmaps/a.bmp", "Bitmaps/noext"})).ok);
  const Bytes img = image();
  // The stream of a 2 x 1 picture is 33 bytes; its record pads it to 34.
  for (const auto& [name, button] : {std::pair{"a.dta", 0}, std::pair{"dta", 1}}) {
    const Bytes stream = streamOf(img, button);
    // The last byte is left off because the padding belongs to the image record and is not written
    // to the stream file.
    EXPECT_EQ(readBytes(streamFolder() / name), Bytes(stream.begin(), stream.end() - 1)) << name;
  }
}

// A link in place of a stream file is not followed: its target stays as it was and there is no image.
TEST_F(TranslatorTest, LinkInPlaceOfAStreamFileIsNotFollowed) {
  writeBytes(dir() / "DATA" / "Bitmaps" / "a.bmp", picture(0));
  fs::create_directories(streamFolder());
  const fs::path target = dir() / "target";
  // The four bytes are a mark: if the write went through the link, they would be replaced by the
  // stream.
  writeBytes(target, Bytes(4, 0x42));
  fs::create_symlink(target, streamFolder() / "a.dta");
  EXPECT_FALSE(translate(withBitmaps({"Bitmaps/a.bmp"})).ok);
  EXPECT_EQ(readBytes(target), Bytes(4, 0x42));
  EXPECT_FALSE(fs::exists(imagePath()));
}

// The stream files are written aside while the XML is read on: a folder they cannot be
// written to still gives the converter's box for every picture, and no image.
TEST_F(TranslatorTest, StreamFolderThatCannotBeWrittenGivesABoxPerPictureAndNoImage) {
  writeBytes(dir() / "DATA" / "Bitmaps" / "a.bmp", picture(0));
  writeBytes(dir() / "DATA" / "Bitmaps" / "b.bmp", picture(0xFFFFFF));
  // Only the parent is created, so that a plain file can take the stream folder's own name. This
  // blocks the folder even for a user whom permissions would not stop.
  fs::create_directories(streamFolder().parent_path());
  writeText(streamFolder(), "a file where the folder would be");
  const ForwardResult r = translate(withBitmaps({"Bitmaps/a.bmp", "Bitmaps/b.bmp"}));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(imagePath()));
  const auto shown = ui::shownMessages();
  // Two boxes show that the first failed write does not end the work: the second picture is still
  // converted and reported.
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& box : shown)
    EXPECT_NE(box.text.find("The converted picture cannot be written to"), std::string::npos) << box.text;
}

// Two pictures of the same name in different folders each reach the image as themselves.
TEST_F(TranslatorTest, SameNameInTwoFoldersKeepsBothPictures) {
  writeBytes(dir() / "DATA" / "A" / "pic.bmp", picture(0xFFFFFF));
  writeBytes(dir() / "DATA" / "B" / "pic.bmp", picture(0x555555));
  // Both pictures would use the stream file pic.dta, which can hold only one of them at the end.
  // Each button must therefore get the bytes of its own conversion, not whatever that file holds
  // later.
  ASSERT_TRUE(translate(withBitmaps({"A/pic.bmp", "B/pic.bmp"})).ok);
  const Bytes img = image();
  EXPECT_EQ(streamOf(img, 0)[32], 0xF0);
  EXPECT_EQ(streamOf(img, 1)[32], 0x50);
}

struct BadBitmap {
  const char* name;
  // The path as it is written in the configuration, relative to the folder of the XML file except
  // where the row tests an absolute form.
  std::string data;
  const char* box;
};

class BrokenBitmap : public TranslatorTest, public ::testing::WithParamInterface<BadBitmap> {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so it has to be called here, before dir() is used.
    TranslatorTest::SetUp();
    // A sound picture outside the configuration's folder: when a path to it fails, the path is the
    // reason and not the content.
    writeBytes(dir() / "outside.bmp", picture(0));
    writeBytes(dir() / "DATA" / "Bitmaps" / "good.bmp", picture(0));
    writeText(dir() / "DATA" / "Bitmaps" / "text.bmp", "this is not a bitmap file at all");
    Bytes cut = picture(0, 40, 40);
    // The pixels alone take 40 * 3 * 40 = 4800 bytes, so half of the file still holds complete
    // headers and the shortage shows only while the pixels are read.
    cut.resize(cut.size() / 2);
    writeBytes(dir() / "DATA" / "Bitmaps" / "cut.bmp", cut);
    bitmap::testing::BmpSpec big{.width = 1024, .height = 256, .bitsPerPixel = 1, .palette = {{0, 0, 0}, {255, 255, 255}}};
    // One bit per pixel gives 128 bytes a row and 32768 for 256 rows. The file is complete, so
    // only the size of its stream can be the objection.
    big.data.assign(1024 / 8 * 256, 0);
    writeBytes(dir() / "DATA" / "Bitmaps" / "big.bmp", bitmap::testing::makeBmp(big));
    fs::create_symlink(dir() / "outside.bmp", dir() / "DATA" / "Bitmaps" / "link.bmp");
    // This link leads to a folder that is itself allowed. It is refused all the same, so the rule
    // concerns links on the path, wherever they point.
    fs::create_directory_symlink(dir() / "DATA" / "Bitmaps", dir() / "DATA" / "Linked");
  }
};

TEST_P(BrokenBitmap, GivesTheConvertersBoxAndNoImage) {
  const BadBitmap& c = GetParam();
  // The good picture comes first: it must add no box of its own, and its success must not let an
  // image through.
  const ForwardResult r = translate(withBitmaps({"Bitmaps/good.bmp", c.data}));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(imagePath()));
  const auto shown = ui::shownMessages();
  // Must stop the test on failure, since shown[0] is read right after.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(c.box), std::string::npos) << shown[0].text;
  EXPECT_EQ(shown[0].title, "Error occured");
  EXPECT_EQ(shown[0].buttons, ui::Buttons::OkCancel);
  EXPECT_EQ(shown[0].defaultButton, 1);
  EXPECT_TRUE(shown[0].systemModal);
  EXPECT_EQ(shown[0].icon, ui::Icon::Error);
}

// A missing file, a missing folder and a folder in place of a file all give the same box as a
// truncated file. SymlinkCaseless shows that the link check applies to the name found on disk, not
// to the spelling in the configuration. ParentInside starts in an allowed folder but climbs two
// levels to outside.bmp, which exists. Absolute and DriveLetter are refused for their form,
// whether or not a file is there.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenBitmap,
    ::testing::Values(BadBitmap{"Missing", "Bitmaps/none.bmp", "File too short (truncated ?)"},
                      BadBitmap{"NotABitmap", "Bitmaps/text.bmp", "Illegal file header !"},
                      BadBitmap{"Truncated", "Bitmaps/cut.bmp", "File too short (truncated ?)"},
                      BadBitmap{"StreamTooLong", "Bitmaps/big.bmp", "Picture too large"},
                      BadBitmap{"Folder", "Bitmaps", "File too short (truncated ?)"},
                      BadBitmap{"Symlink", "Bitmaps/link.bmp", "Illegal bitmap path"},
                      BadBitmap{"SymlinkCaseless", "bitmaps\\LINK.bmp", "Illegal bitmap path"},
                      BadBitmap{"SymlinkFolder", "Linked/good.bmp", "Illegal bitmap path"},
                      BadBitmap{"MissingFolder", "Gone/good.bmp", "File too short (truncated ?)"},
                      BadBitmap{"Parent", "..\\outside.bmp", "Illegal bitmap path"},
                      BadBitmap{"ParentInside", "Bitmaps/../../outside.bmp", "Illegal bitmap path"},
                      BadBitmap{"Absolute", (fs::temp_directory_path() / "x.bmp").string(), "Illegal bitmap path"},
                      BadBitmap{"DriveLetter", "C:\\Bitmaps\\good.bmp", "Illegal bitmap path"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadFile {
  const char* name;
  std::string xml;  // "" : no XML file at all
};

class UnreadableConfiguration : public TranslatorTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnreadableConfiguration, GivesZeroAndKeepsTheOldImage) {
  writeText(imagePath(), "old");
  ForwardResult r;
  // An empty text selects a path at which no file was ever written; the other rows are written out
  // and translated in the usual way.
  if (GetParam().xml.empty())
    r = TranslateForward((dir() / "DATA" / "none.xml").string(), imagePath().string(), 0);
  else
    r = translate(GetParam().xml);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  // Unlike a value that does not fit, a file that cannot be read shows no box. The caller learns
  // of it only from the result and its error text.
  EXPECT_TRUE(shownTexts().empty());
  EXPECT_EQ(readBytes(imagePath()), Bytes({'o', 'l', 'd'}));
}

INSTANTIATE_TEST_SUITE_P(Table, UnreadableConfiguration,
                         ::testing::Values(BadFile{"Missing", ""}, BadFile{"Truncated", "<ConfigurationFile><Pages>"},
                                           BadFile{"Garbage", "\x01\x02 not xml"},
                                           BadFile{"Mismatched", "<ConfigurationFile></Config>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranslatorTest, UnwritableOutputGivesZero) {
  // The configuration is valid, so the next two calls can fail only because of their output path.
  // The folders of the first are not created for it.
  writeText(xmlPath(), withBitmaps({}));
  EXPECT_FALSE(TranslateForward(xmlPath().string(), (dir() / "no" / "such" / "x.cf").string(), 0).ok);
  EXPECT_FALSE(TranslateForward(xmlPath().string(), "", 0).ok);
  // This call and the next have a usable output path and fail on the input: an empty name, then a
  // web address where a local path is needed. The final check covers both.
  EXPECT_FALSE(TranslateForward("", imagePath().string(), 0).ok);
  EXPECT_FALSE(TranslateForward("http://example.com/panelsmith.xml", imagePath().string(), 0).ok);
  EXPECT_FALSE(fs::exists(imagePath()));
}

// Translations on two threads at once share nothing: each gets its own pictures.
TEST_F(TranslatorTest, TranslationsOnTwoThreadsKeepTheirOwnPictures) {
  for (int i = 0; i < 2; ++i) {
    // Both configurations use the same relative path and file name for different colours, so
    // anything shared between the threads would show up as the other one's picture.
    writeBytes(dir() / ("T" + std::to_string(i)) / "Bitmaps" / "pic.bmp", picture(i ? 0xFFFFFF : 0x555555));
    writeText(dir() / ("T" + std::to_string(i)) / "panelsmith.xml", withBitmaps({"Bitmaps/pic.bmp"}));
  }
  // Each thread writes only its own element, and both are read only after the joins, so no lock is
  // needed.
  bool ok[2] = {false, false};
  auto run = [&](int i) {
    const fs::path folder = dir() / ("T" + std::to_string(i));
    // Twenty rounds make it likely that the two translations really overlap.
    for (int k = 0; k < 20; ++k)
      ok[i] = TranslateForward((folder / "panelsmith.xml").string(), (folder / "panelsmith.cf").string(), 0).ok;
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  ASSERT_TRUE(ok[0] && ok[1]);
  EXPECT_EQ(streamOf(readBytes(dir() / "T0" / "panelsmith.cf"), 0)[32], 0x50);
  EXPECT_EQ(streamOf(readBytes(dir() / "T1" / "panelsmith.cf"), 0)[32], 0xF0);
}

// Relative paths resolve against the current folder, which the translation leaves alone.
TEST_F(TranslatorTest, CurrentFolderIsNeverChanged) {
  writeBytes(dir() / "DATA" / "Bitmaps" / "a.bmp", picture(0xFFFFFF));
  writeText(xmlPath(), withBitmaps({"Bitmaps\\a.bmp"}));
  // The current folder belongs to the whole process, so it is saved here and put back before the
  // final comparisons. The checks in between are EXPECTs, which do not leave the test early and
  // skip that step.
  const fs::path before = fs::current_path();
  fs::current_path(dir());
  EXPECT_TRUE(TranslateForward("DATA/panelsmith.xml", "DATA/one.cf", 0).ok);
  EXPECT_EQ(fs::current_path(), dir());
  fs::current_path(dir() / "DATA");
  EXPECT_TRUE(TranslateForward("panelsmith.xml", "two.cf", 0).ok);
  EXPECT_EQ(fs::current_path(), dir() / "DATA");
  fs::current_path(before);
  // The same configuration reached from two current folders must give identical images. A picture
  // looked up from the current folder instead of the XML file's folder would be missed in the
  // first run.
  EXPECT_EQ(readBytes(dir() / "DATA" / "one.cf"), readBytes(dir() / "DATA" / "two.cf"));
  EXPECT_EQ(streamOf(readBytes(dir() / "DATA" / "one.cf"), 0)[32], 0xF0);
}

}  // namespace
}  // namespace tw4800::translator::testing
