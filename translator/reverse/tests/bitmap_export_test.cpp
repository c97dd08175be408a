/*
 * Exports bitmaps from images built in memory and checks the BMP files byte by byte, along with
 * the XML elements that name them. Most cases run the whole translation through the fixture; two
 * drive the writer and the walker directly, to look at the staged files before the writer is
 * destroyed. Those two load the image themselves and must unload it again. The last test checks
 * the unpacking of single pixels without any image.
 */
#include <gtest/gtest.h>

#include "bitmap_export.h"
#include "element_writer.h"
#include "image_walker.h"
#include "reverse_fixture.h"
#include "tw4800/cfaccess.h"

using namespace tw4800::testing;
namespace cf = tw4800::cf;
namespace fs = std::filesystem;

namespace {

std::uint32_t le32(const std::string& s, std::size_t at) {
  return cf::readU32(reinterpret_cast<const std::uint8_t*>(s.data()), at);
}
std::uint16_t le16(const std::string& s, std::size_t at) {
  return cf::readU16(reinterpret_cast<const std::uint8_t*>(s.data()), at);
}

class BitmapExport : public ReverseTest {
protected:
  // A home module with one page whose buttons show the given bitmaps (normal state).
  std::vector<std::uint8_t> imageShowing(ImageBuilder& b, const std::vector<std::uint32_t>& bitmaps) {
    const auto home = b.module(cf::kTypeHomeModule, 0);
    // The root record lies at address 0, so its field offsets are written from there.
    b.w32(0, cf::CfRootRecord::kHomeModule, home);
    std::vector<std::uint32_t> buttons;
    for (auto bm : bitmaps) {
      const auto button = b.button(0, 0);
      b.w32(button, cf::CfButtonRecord::kBitmapNormal, bm);
      buttons.push_back(button);
    }
    b.page(home, buttons);
    return b.finish();
  }
  std::string bmpFile(std::uint32_t id) const { return readText(bitmaps() / ("Bitmap_Id" + std::to_string(id) + ".bmp")); }

  // A raw stream record: header fields, palette of `colours` entries, then `pixels`.
  static std::uint32_t rawStream(ImageBuilder& b, std::uint16_t width, std::uint16_t height, std::uint16_t bytesPerRow,
                                 std::uint16_t bits, std::uint16_t colours, const std::vector<std::uint8_t>& pixels) {
    // The stream has a 16-byte header and 4 bytes for each colour before the pixels: 16 colours
    // and one pixel byte make 16 + 64 + 1 = 81 bytes before alignEven. The record adds 4 bytes in
    // front for its type and this length.
    const std::size_t len = cf::alignEven(16 + 4 * std::size_t{colours} + pixels.size());
    const auto r = b.add(4 + len);
    b.w16(r, 0, cf::kTypeBitmap);
    b.w16(r, 2, static_cast<std::uint16_t>(len));
    const std::uint32_t s = r + 4;
    b.w16(s, 0, 0x4D42);
    b.w16(s, 2, 100);
    b.w16(s, 4, width);
    b.w16(s, 6, height);
    b.w16(s, 8, bytesPerRow);
    b.w16(s, 10, bits);
    b.w16(s, 12, colours);
    // The loop writes the pixels behind the palette and leaves the palette entries unset; the
    // greys the tests expect follow from the pixel values alone.
    for (std::size_t i = 0; i < pixels.size(); ++i) b.w8(s, 16 + 4 * std::size_t{colours} + i, pixels[i]);
    return r;
  }
};

TEST_F(BitmapExport, TenByThreePictureBottomRowFirst) {
  ImageBuilder b;
  std::vector<std::uint8_t> px(30);
  // Each row is the one above shifted by one pixel, so rows written in the wrong order would show
  // up in the comparison below.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) px[y * 10 + x] = static_cast<std::uint8_t>((x + y) % 4);
  const auto bm = b.bitmap(10, 3, px);
  ASSERT_EQ(reverse(imageShowing(b, {bm})), 0);
  const std::string f = bmpFile(bm);
  // 1078 is 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes. A row
  // of 10 pixels is padded to 12, as BMP rows end on a multiple of 4.
  ASSERT_EQ(f.size(), 1078u + 3 * 12);
  EXPECT_EQ(f.substr(0, 2), "BM");
  EXPECT_EQ(le32(f, 2), 1078u + 36);
  EXPECT_EQ(le32(f, 10), 1078u);
  EXPECT_EQ(le32(f, 14), 40u);
  EXPECT_EQ(le32(f, 18), 10u);
  EXPECT_EQ(le32(f, 22), 3u);
  EXPECT_EQ(le16(f, 26), 1);
  EXPECT_EQ(le16(f, 28), 8);
  EXPECT_EQ(le32(f, 30), 0u);
  EXPECT_EQ(le32(f, 46), 256u);
  // The palette is a grey ramp: entry 200 holds 200 (0xC8) in blue, green and red.
  EXPECT_EQ(le32(f, 54 + 4 * 200), 0x00C8C8C8u);
  for (int row = 0; row < 3; ++row) {
    const int y = 2 - row;  // the file's first row is the picture's last
    for (int x = 0; x < 12; ++x) {
      // The four levels spread over 0 to 255 in steps of 85. The first byte of file row 0 belongs
      // to y = 2, so it is level 2, or 170; the two padding bytes are 0.
      const int want = x < 10 ? 85 * ((x + y) % 4) : 0;
      EXPECT_EQ(static_cast<std::uint8_t>(f[1078 + row * 12 + x]), want) << "row " << row << " x " << x;
    }
  }
  EXPECT_STREQ(element("Bitmaps", "bitmap", bm).child_value("data"), (".\\Bitmaps\\Bitmap_Id" + std::to_string(bm) + ".bmp").c_str());
  EXPECT_STREQ(element("Bitmaps", "bitmap", bm).child_value("type"), "1800");
}

TEST_F(BitmapExport, APictureShownTwiceIsOneFileAndOneElement) {
  ImageBuilder b;
  const auto bm = b.bitmap(4, 1, {0, 1, 2, 3});
  ASSERT_EQ(reverse(imageShowing(b, {bm, bm})), 0);
  EXPECT_EQ(count("Bitmaps"), 1u);
  std::size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(bitmaps())) ++files;
  EXPECT_EQ(files, 1u);
  // The two items are the buttons: each keeps its own element though they share the picture.
  EXPECT_EQ(count("Items"), 2u);
}

// The bitmap files of one walk have a budget: bitmap records laid over one another could
// otherwise make a small image write far more than the disk holds.
TEST_F(BitmapExport, BitmapFilesStopAtTheirBudget) {
  ImageBuilder b;
  std::vector<std::uint32_t> shown;
  for (int i = 0; i < 3; ++i) shown.push_back(b.bitmap(10, 3, std::vector<std::uint8_t>(30, 1)));
  ASSERT_TRUE(writeBytes(imagePath(), imageShowing(b, shown)));
  const std::size_t fileBytes = 1078 + 3 * 12;
  // Each file takes 1078 + 36 = 1114 bytes. A budget of 3342 lets all three through and the walk
  // completes; with 2228 the third does not fit, and the walk stops with two files written.
  for (const std::size_t files : {std::size_t{3}, std::size_t{2}}) {
    fs::remove_all(bitmaps());
    ASSERT_EQ(CfLoad(imagePath().c_str()), 0);
    {
      // The inner scope ends the writer's life before the folder checks below, because its
      // destructor is what removes the staged files.
      int error = 0;
      tw4800::reverse::XmlElementWriter writer(xmlPath(), files * fileBytes);
      tw4800::reverse::CFImageWalker walker(writer, error);
      walker.Walk();
      CfUnload();
      EXPECT_EQ(walker.completed(), files == 3) << files;
      std::size_t written = 0;
      // PicturePath leads into the folder where the writer stages its files, not into Bitmaps; its
      // parent is listed to count them.
      for (auto& e : fs::directory_iterator(fs::path(writer.PicturePath("x")).parent_path()))
        written += e.path().filename().string().rfind("Bitmap_Id", 0) == 0;
      EXPECT_EQ(written, files);
    }
    // No XML was written: the files of the walk, and the folder it staged them in, are gone.
    EXPECT_FALSE(fs::exists(bitmaps())) << files;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "the image alone";
  }
}

// A failed call leaves the Bitmaps folder as it found it: no file of its own, the files that
// were there with their old pictures, and a folder that was there.
TEST_F(BitmapExport, AWalkWithoutItsXmlLeavesTheFolderAsItWas) {
  ImageBuilder b;
  const auto bm1 = b.bitmap(4, 1, {0, 1, 2, 3});
  const auto bm2 = b.bitmap(4, 1, {3, 2, 1, 0});
  ASSERT_TRUE(writeBytes(imagePath(), imageShowing(b, {bm1, bm2})));
  fs::create_directory(bitmaps());
  ASSERT_TRUE(writeBytes((bitmaps() / "mine.bmp").string(), {1}));
  // This file has the name the walk will use for the first picture, so it shows whether an
  // existing file survives a call that fails.
  const fs::path old = bitmaps() / ("Bitmap_Id" + std::to_string(bm1) + ".bmp");
  ASSERT_TRUE(writeBytes(old.string(), {'o', 'l', 'd'}));
  ASSERT_EQ(CfLoad(imagePath().c_str()), 0);
  {
    // WriteDocument is not called in this scope, so the writer is destroyed with its files still
    // staged and has to drop them.
    int error = 0;
    tw4800::reverse::XmlElementWriter writer(xmlPath());
    tw4800::reverse::CFImageWalker walker(writer, error);
    walker.Walk();
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(fs::exists(writer.PicturePath("Bitmap_Id" + std::to_string(bm2) + ".bmp")));
    EXPECT_FALSE(fs::exists(bitmaps() / ("Bitmap_Id" + std::to_string(bm2) + ".bmp")));
    EXPECT_EQ(readText(old), "old") << "replaced only once the XML is written";
  }
  CfUnload();
  EXPECT_TRUE(fs::exists(bitmaps() / "mine.bmp"));
  EXPECT_EQ(readText(old), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(bitmaps()), fs::directory_iterator()), 2) << "mine.bmp and the old file";

  // With the XML written, everything stays and the old picture is replaced.
  EXPECT_EQ(tw4800::ReverseTranslate(imagePath(), xmlPath()), 0);
  // The three are mine.bmp and the files of both pictures.
  EXPECT_EQ(std::distance(fs::directory_iterator(bitmaps()), fs::directory_iterator()), 3);
  // A row of 4 pixels needs no padding, so one row adds just 4 bytes.
  EXPECT_EQ(readText(old).size(), 1078u + 4);
  EXPECT_EQ(static_cast<unsigned char>(readText(old)[1078]), 0u) << "bottom row first: the picture's grey 0";
}

// The rows are given as they stand in the file, padding included, so the size of firstRow doubles
// as the file's stride. The code and the file are judged apart: a bad stream can still leave a
// file.
struct StreamCase {
  const char* what;
  std::uint16_t width, height, bytesPerRow, bits, colours;
  std::vector<std::uint8_t> pixels;
  int code;
  std::vector<std::uint8_t> firstRow;      // empty: no file
  std::vector<std::uint8_t> lastRow = {};  // checked when given
};

TEST_F(BitmapExport, StreamLayouts) {
  // With 16 colours a byte holds two pixels, high half first, and a level is scaled by 17: 0x1F
  // 0x80 gives 17, 255, 136. With 256 colours the byte is the grey itself, and bytesPerRow says
  // where the next row starts: at 3 the second row begins with 9, at 4 with 4. In the 1-bit case
  // positions 4 to 7 lie past the four pixels a 4-colour byte holds, so they come out as 0 and set
  // the error.
  const StreamCase cases[] = {
      {"16 colours", 2, 1, 1, 4, 16, {0xF0}, 0, {255, 0, 0, 0}},
      {"16 colours, odd width", 3, 1, 2, 4, 16, {0x1F, 0x80}, 0, {17, 255, 136, 0}},
      {"256 colours read at the stride",
       3,
       2,
       3,
       8,
       256,
       {1, 2, 3, 9, 4, 5, 6, 7},
       0,
       {1, 2, 3, 0},
       {9, 4, 5, 0}},
      {"256 colours, rows padded in the stream",
       3,
       2,
       4,
       8,
       256,
       {1, 2, 3, 8, 4, 5, 6, 8},
       0,
       {1, 2, 3, 0},
       {4, 5, 6, 0}},
      {"256 colours, exactly height x bytes per row",
       5,
       3,
       5,
       8,
       256,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       0,
       {1, 2, 3, 4, 5, 0, 0, 0},
       {11, 12, 13, 14, 15, 0, 0, 0}},
      {"256 colours, rows narrower than the width",
       4,
       1,
       3,
       8,
       256,
       {1, 2, 3, 4},
       tw4800::kReverseBadStream,
       {}},
      {"4 colours at 1 bit: positions past a byte",
       8,
       1,
       1,
       1,
       4,
       {0xFF},
       tw4800::kReverseBadStream,
       {255, 255, 255, 255, 0, 0, 0, 0}},
      {"0 bits per pixel", 4, 1, 1, 0, 4, {0xFF}, tw4800::kReverseBadStream, {}},
      {"3 bits per pixel", 4, 1, 1, 3, 4, {0xFF}, tw4800::kReverseBadStream, {}},
      {"1 colour", 4, 1, 1, 2, 1, {0xFF}, tw4800::kReverseBadStream, {}},
      {"0 colours", 4, 1, 1, 2, 0, {0xFF}, tw4800::kReverseBadStream, {}},
      {"rows narrower than the width", 65535, 1, 1, 2, 4, {0xFF}, tw4800::kReverseBadStream, {}},
      {"rows past the record", 4, 200, 1, 2, 4, {0xFF}, tw4800::kReverseBadStream, {}},
      {"256 colours past the record", 64, 64, 64, 8, 256, {1, 2}, tw4800::kReverseBadStream, {}},
  };
  for (const auto& c : cases) {
    ImageBuilder b;
    const auto bm = rawStream(b, c.width, c.height, c.bytesPerRow, c.bits, c.colours, c.pixels);
    EXPECT_EQ(reverse(imageShowing(b, {bm})), c.code) << c.what;
    EXPECT_TRUE(element("Bitmaps", "bitmap", bm)) << c.what << ": the element is kept for its references";
    const fs::path file = bitmaps() / ("Bitmap_Id" + std::to_string(bm) + ".bmp");
    ASSERT_EQ(fs::exists(file), !c.firstRow.empty()) << c.what;
    if (c.firstRow.empty()) continue;
    const std::string f = readText(file);
    // The picture's top row is the file's last.
    const std::size_t stride = c.firstRow.size();
    ASSERT_EQ(f.size(), 1078 + c.height * stride) << c.what;
    // The top row is the last one in the file, so it starts height - 1 strides behind the headers.
    const std::string top = f.substr(1078 + (c.height - 1) * stride, stride);
    EXPECT_EQ(std::vector<std::uint8_t>(top.begin(), top.end()), c.firstRow) << c.what;
    if (!c.lastRow.empty()) {
      const std::string bottom = f.substr(1078, stride);
      EXPECT_EQ(std::vector<std::uint8_t>(bottom.begin(), bottom.end()), c.lastRow) << c.what;
    }
    // Every case builds its image afresh, so bitmap ids can repeat; a file left here could pass
    // for the next case's output.
    fs::remove_all(bitmaps());
  }
}

TEST_F(BitmapExport, AMissingOutputFolderGivesCode2ThenCode4) {
  ImageBuilder b;
  const auto bm = b.bitmap(4, 1, {0, 1, 2, 3});
  ASSERT_TRUE(writeBytes(imagePath(), imageShowing(b, {bm})));
  const std::string out = dir.file("gone/panelsmith.xml");
  // The bitmap fails first and sets the error. ReverseTranslate picks a code for the unwritten XML
  // only while the error is still kReverseOk, so the bitmap's code is the one returned.
  EXPECT_EQ(tw4800::ReverseTranslate(imagePath(), out), tw4800::kReverseBitmapNotWritten);
  EXPECT_FALSE(fs::exists(dir.path() / "gone"));
}

TEST(BitmapUnpack, PixelPositions) {
  bool bad = false;
  // Position 0 is the top of the byte: 0xC0 starts with bits 11, which is 3. Position 3 of 0x02 is
  // the lowest pair, 10, which is 2. With 16 colours, position 1 of 0x3C is the low half, 0xC or
  // 12.
  EXPECT_EQ(tw4800::reverse::UnpackDevicePixel(0, 0xC0, 4, bad), 3);
  EXPECT_EQ(tw4800::reverse::UnpackDevicePixel(3, 0x02, 4, bad), 2);
  EXPECT_EQ(tw4800::reverse::UnpackDevicePixel(1, 0x3C, 16, bad), 12);
  EXPECT_FALSE(bad);
  // A byte holds two 16-colour pixels, so position 2 is outside it: the result is 0 and the flag
  // is set.
  EXPECT_EQ(tw4800::reverse::UnpackDevicePixel(2, 0xFF, 16, bad), 0);
  EXPECT_TRUE(bad);
  // The flag is still true from the call before; without the reset the last check would prove
  // nothing.
  bad = false;
  tw4800::reverse::UnpackDevicePixel(0, 0xFF, 2, bad);
  EXPECT_TRUE(bad) << "no unpacking for other colour counts";
}

}  // namespace
