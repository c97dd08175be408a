/*
 * Generates small pictures in many file layouts, writes them to a temporary folder and checks how
 * they load, how a pool shares them and how they are saved. A picture built in memory is the
 * reference: it is encoded, loaded through CCeBitmap or CBitmapSet and compared pixel by pixel or
 * by pool index. Pool indices depend on the order of the AddBitmap calls, so the order of calls
 * and of table rows is part of the tests. Failed loads are expected to return -1 and to leave the
 * pool unchanged. The last test runs the same bytes through the pool and through
 * tw4800::bitmap::loadBmp and expects the same verdict.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "model/Bitmap.h"
#include "model/testing/ModelFixtures.h"
#include "tw4800/bitmap/device_bitmap.h"
#include "tw4800/paths.h"

using namespace model_test;

namespace {

// Puts red in the high byte of a 24-bit value, the layout that GetPixel is compared with: {1, 2,
// 3} gives 0x010203.
std::uint32_t Packed(Rgb c) { return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b; }

// A failed ASSERT leaves just this helper, not the calling test, so a caller's loop goes on to its
// next case. The picture needs at least one row, because the width is taken from pic[0].
void ExpectPixels(const CCeBitmap& bmp, const Picture& pic, const std::string& what) {
  const CBitmap* d = bmp.GetBitmap();
  ASSERT_NE(d, nullptr) << what;
  ASSERT_EQ(d->GetHeight(), static_cast<int>(pic.size())) << what;
  ASSERT_EQ(d->GetWidth(), static_cast<int>(pic[0].size())) << what;
  for (size_t y = 0; y < pic.size(); ++y)
    for (size_t x = 0; x < pic[0].size(); ++x)
      ASSERT_EQ(d->GetPixel(int(x), int(y)), Packed(pic[y][x])) << what << " at " << x << "," << y;
}

// Colours that every depth holds exactly (5-bit channels included).
Picture Exact(int w, int h) { return Pattern(w, h, 8); }

TEST(BitmapFormats, EveryFormDecodesToTheSamePixels) {
  const Picture two = Pattern(13, 5, 2);
  const Picture pic = Exact(13, 5);
  // Rows in reverse order, which is what a reader must produce when the rows of a bottom-up file
  // are declared top-down.
  const Picture flipped(pic.rbegin(), pic.rend());
  // The last two bytes of a run-length file are its end mark, 00 01. Dropping them leaves all the
  // row data in place.
  auto withoutEndMark = [](std::string f) {
    f.resize(f.size() - 2);
    return f;
  };
  // Overwrites the height field at offset 22 with -5, stored low byte first as FB FF FF FF. A
  // negative height means top-down rows. The row data is not touched, so the same bytes now decode
  // upside down. The constant has to match the 13x5 pictures used here.
  auto topDown = [](std::string f) {
    const std::uint32_t h = static_cast<std::uint32_t>(-5);
    for (int i = 0; i < 4; ++i) f[22 + size_t(i)] = static_cast<char>((h >> (8 * i)) & 0xFF);
    return f;
  };
  struct Case {
    const char* what;
    std::string file;
    const Picture* expect;
  };
  // The order matters for the pool check in the loop: the two-colour picture comes first, then the
  // files of pic, and the flipped one after at least one of those. The last case moves the channel
  // masks up by one byte, so a reader that assumes blue in the lowest byte fails there.
  const Case cases[] = {
      {"1 bit", MakeBmp(two, 1), &two},
      {"4 bit", MakeBmp(pic, 4), &pic},
      {"8 bit", MakeBmp(pic, 8), &pic},
      {"16 bit 5-5-5", MakeBmp(pic, 16), &pic},
      {"24 bit", MakeBmp(pic, 24), &pic},
      {"32 bit", MakeBmp(pic, 32), &pic},
      {"24 bit top-down", MakeBmp(pic, 24, true), &pic},
      {"8 bit top-down", MakeBmp(pic, 8, true), &pic},
      {"core header 8 bit", MakeBmp(pic, 8, false, true), &pic},
      {"core header 24 bit", MakeBmp(pic, 24, false, true), &pic},
      {"RLE8", MakeRleBmp(pic, 8), &pic},
      {"RLE4", MakeRleBmp(pic, 4), &pic},
      // As the translator reads them: no end mark once every row is done, or rows top-down.
      {"RLE8 without its end mark", withoutEndMark(MakeRleBmp(pic, 8)), &pic},
      {"RLE4 without its end mark", withoutEndMark(MakeRleBmp(pic, 4)), &pic},
      {"RLE8 top-down", topDown(MakeRleBmp(pic, 8)), &flipped},
      {"bit fields 16 5-6-5", MakeBitFieldsBmp(pic, 16, 0xF800, 0x07E0, 0x001F), &pic},
      {"bit fields 32", MakeBitFieldsBmp(pic, 32, 0xFF0000, 0xFF00, 0xFF), &pic},
      {"bit fields 32, V5 header", MakeBitFieldsBmp(pic, 32, 0xFF00, 0xFF0000, 0xFF000000u, true), &pic},
  };
  TempDir dir;
  // One pool serves all cases, so its indices show what was merged: the first picture gets 0, the
  // first file of pic gets 1 and later files of pic get 1 again, whatever their depth or
  // compression. The flipped picture has other pixels and gets 2.
  CBitmapSet pool;
  for (const Case& c : cases) {
    CCeBitmap b;
    const std::string path = dir.write(std::string(c.what) + ".bmp", c.file);
    ASSERT_TRUE(b.SetBitmap(path)) << c.what;
    ExpectPixels(b, *c.expect, c.what);
    EXPECT_EQ(b.GetDimension().GetWidth(), 13) << c.what;
    EXPECT_EQ(b.GetDimension().GetHeight(), 5) << c.what;
    // One picture on the display, one entry in the pool.
    EXPECT_EQ(pool.AddBitmap(path), c.expect == &two ? 0 : c.expect == &flipped ? 2 : 1) << c.what;
  }
}

// Each AddBitmap of a known picture raises the reference count and each RemoveBitmap lowers it.
// Here the count goes 1, 2, 1 and then the entry is emptied. The slot itself stays, so indices
// held elsewhere keep their meaning.
TEST(BitmapPool, SameFileTwiceSharesOneEntry) {
  TempDir dir;
  const std::string file = dir.write("a.bmp", MakeBmp(Pattern(8, 4), 8));
  CBitmapSet pool;
  EXPECT_EQ(pool.AddBitmap(file), 0);
  EXPECT_EQ(pool.AddBitmap(file), 0);
  EXPECT_EQ(pool.GetBitmap(0)->GetRef(), 2);
  EXPECT_TRUE(pool.RemoveBitmap(0));
  ASSERT_NE(pool.GetBitmap(0), nullptr);
  EXPECT_EQ(pool.GetBitmap(0)->GetRef(), 1);
  EXPECT_TRUE(pool.RemoveBitmap(0));
  EXPECT_EQ(pool.GetBitmap(0), nullptr);
  // An emptied slot reports -1 by -1 as its dimension, while GetNrOfBitmaps still counts the slot.
  EXPECT_EQ(pool.GetDimension(0).GetWidth(), -1);
  EXPECT_EQ(pool.GetDimension(0).GetHeight(), -1);
  EXPECT_EQ(pool.GetNrOfBitmaps(), 1);
  EXPECT_EQ(pool.AddBitmap(file), 1);  // the emptied slot is not reused
}

TEST(BitmapPool, RemovingOutsideOrEmptyFails) {
  TempDir dir;
  CBitmapSet pool;
  pool.AddBitmap(dir.write("a.bmp", MakeBmp(Pattern(3, 3), 24)));
  pool.AddBitmap(dir.write("b.bmp", MakeBmp(Pattern(4, 3), 24)));
  pool.RemoveBitmap(0);
  // With two slots, -1 and 2 are out of range, and 0 is in range but was emptied just above. None
  // of the three calls may disturb the entry at index 1.
  for (int index : {-1, 2, 0}) EXPECT_FALSE(pool.RemoveBitmap(index)) << index;
  EXPECT_EQ(pool.GetNrOfBitmaps(), 2);
  EXPECT_EQ(pool.GetBitmap(1)->GetRef(), 1);
}

TEST(BitmapPool, FilesThatAreNoPictureGiveMinusOne) {
  TempDir dir;
  CBitmapSet pool;
  EXPECT_EQ(pool.AddBitmap(std::string((dir.path() / "missing.bmp").string())), -1);
  EXPECT_EQ(pool.AddBitmap(dir.path().string()), -1);  // a folder
  // Opening a FIFO for reading normally waits for a writer, and there is none here. A reader that
  // opened it without checking the file type would hang the test rather than fail it.
  const std::string fifo = (dir.path() / "fifo.bmp").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(pool.AddBitmap(fifo), -1);  // refused at once, no blocking read
  EXPECT_EQ(pool.AddBitmap(std::string()), -1);
  // The cast selects the overload that takes a bitmap, so this checks its null case and not a path
  // or a resource number.
  EXPECT_EQ(pool.AddBitmap(static_cast<const CCeBitmap*>(nullptr)), -1);
  // Failed additions take no slot, unlike removed pictures, whose slots still count.
  EXPECT_EQ(pool.GetNrOfBitmaps(), 0);
}

// Stores the low bytes of value at offset, lowest byte first: value 7 with two bytes becomes 07
// 00. The file is taken by value, so the good file stays intact for the next case and calls can be
// nested to change two fields. The range offset to offset + bytes must lie inside the file.
std::string Patched(std::string file, size_t offset, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[offset + size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return file;
}

TEST(BitmapPool, DamagedFilesAreRefused) {
  const std::string good8 = MakeBmp(Pattern(9, 4), 8);
  const std::string good24 = MakeBmp(Pattern(9, 4), 24);
  const std::string rle = MakeRleBmp(Pattern(9, 4), 8);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Most cases spoil one detail of a file that is otherwise valid, so a refusal can be traced to
  // that detail. The patched offsets are header size 14, width 18, height 22, planes 26, bits per
  // pixel 28, compression 30 and colours used 46. The huge case declares 30000 rows of 90000
  // bytes, 2.7 GB, with only a few rows behind the header. The last string gets an explicit length
  // because it starts with zero bytes, which would otherwise end it at once.
  const Case cases[] = {
      {"empty", ""},
      {"signature only", "BM"},
      {"not BM", "XY" + good24.substr(2)},
      {"header cut", good24.substr(0, 30)},
      {"unknown header size", Patched(good24, 14, 20, 4)},
      {"width 0", Patched(good24, 18, 0, 4)},
      {"negative width", Patched(good24, 18, 0xFFFFFFF0u, 4)},
      {"height 0", Patched(good24, 22, 0, 4)},
      {"huge", Patched(Patched(good24, 18, 30000, 4), 22, 30000, 4)},
      {"two planes", Patched(good24, 26, 2, 2)},
      {"7 bits", Patched(good24, 28, 7, 2)},
      {"JPEG inside", Patched(good24, 30, 4, 4)},
      {"RLE8 at 24 bits", Patched(good24, 30, 1, 4)},
      {"pixels cut", good24.substr(0, good24.size() - 40)},
      {"palette larger than the depth", Patched(good8, 46, 300, 4)},
      {"palette cut", good8.substr(0, 14 + 40 + 100)},
      {"RLE cut before its last row", rle.substr(0, rle.size() - 6)},
      {"RLE8 end of line after the last row", rle.substr(0, rle.size() - 2) + std::string("\0\0\0\1", 4)},
  };
  TempDir dir;
  CBitmapSet pool;
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case its own file name, so no case reads the bytes of another.
    const std::string path = dir.write("bad" + std::to_string(n++) + ".bmp", c.bytes);
    EXPECT_EQ(pool.AddBitmap(path), -1) << c.what;
  }
  EXPECT_EQ(pool.GetNrOfBitmaps(), 0);
}

// Adding a bitmap taken from a pool follows the same rules as adding a file. In another pool it
// becomes a new entry with that pool's own numbering, here 0 instead of 1. In its own pool it
// matches itself and just gains a reference.
TEST(BitmapPool, CopiesFromPooledBitmaps) {
  TempDir dir;
  CBitmapSet pool, other;
  pool.AddBitmap(dir.write("a.bmp", MakeBmp(Pattern(5, 5), 8)));
  pool.AddBitmap(dir.write("b.bmp", MakeBmp(Pattern(6, 5), 8)));
  EXPECT_EQ(other.AddBitmap(pool.GetBitmap(1)), 0);
  EXPECT_EQ(pool.AddBitmap(pool.GetBitmap(1)), 1);
  EXPECT_EQ(pool.GetBitmap(1)->GetRef(), 2);
  EXPECT_EQ(other.GetBitmap(0)->GetDIB(), pool.GetBitmap(1)->GetDIB());
}

TEST(BitmapPool, DifferentPicturesNeverMerge) {
  Picture a = Pattern(10, 6, 8);
  Picture lastRow = a;
  // Changes the bottom right pixel alone, so a comparison that stops early or skips the last row
  // or column would merge the two pictures.
  lastRow[5][9] = {255, 255, 254};
  Picture lowBits = a;  // differ only below what a 16-bit screen shows
  // All three values are below 8, so with 5 bits per channel they would become 0, the same as
  // black. The pool has to compare full 8-bit channels.
  lowBits[0][0] = {1, 2, 3};
  TempDir dir;
  CBitmapSet pool;
  EXPECT_EQ(pool.AddBitmap(dir.write("a.bmp", MakeBmp(a, 24))), 0);
  EXPECT_EQ(pool.AddBitmap(dir.write("b.bmp", MakeBmp(lastRow, 24))), 1);
  EXPECT_EQ(pool.AddBitmap(dir.write("c.bmp", MakeBmp(lowBits, 24))), 2);
  // The same pixels as the first file stored at another depth, so the match is made on the decoded
  // picture and not on the file bytes.
  EXPECT_EQ(pool.AddBitmap(dir.write("d.bmp", MakeBmp(a, 8))), 0);
  // Clearing the whole pool also drops the slots, so numbering starts again at 0. RemoveBitmap, in
  // contrast, leaves an empty slot behind.
  pool.RemoveAllBitmaps();
  EXPECT_EQ(pool.GetNrOfBitmaps(), 0);
  EXPECT_EQ(pool.AddBitmap(dir.path().string() + "/c.bmp"), 0);
}

// The header describes the 24-bit copy made for the display and not the 4-bit file it came from. A
// row takes 28 * 3 = 84 bytes, already a multiple of four, which is 21 double words; 22 rows give
// 1848 bytes.
TEST(BitmapPool, InfoHeaderOfTheDisplayCopy) {
  TempDir dir;
  CCeBitmap b;
  ASSERT_TRUE(b.SetBitmap(dir.write("a.bmp", MakeBmp(Pattern(28, 22), 4))));
  const BITMAPINFOHEADER h = b.GetBitmapInfoHeader();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 28);
  EXPECT_EQ(h.biHeight, 22);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 22u * 4u * 21u);
  // A bitmap that was never loaded reports width 0, not the -1 that a pool gives for an empty
  // slot, and refuses to be saved.
  CCeBitmap empty;
  EXPECT_EQ(empty.GetBitmap(), nullptr);
  EXPECT_EQ(empty.GetDimension().GetWidth(), 0);
  EXPECT_FALSE(empty.SaveBitmapToFile((dir.path() / "x.bmp").string()));
}

TEST(BitmapSave, WritesAStandardFile) {
  TempDir dir;
  const Picture pic = Pattern(11, 7, 6);
  struct Case {
    const char* what;
    std::string file;
    bool byteExact;
    std::uint32_t compression;
  };
  // Files with a 40-byte header must come back byte for byte. The core header and V5 cases are
  // rewritten with a 40-byte header, so their bytes change and the pixel comparison further down
  // covers them. Compression is kept in each case: 0 is uncompressed, 1 is RLE8 and 3 is bit
  // fields.
  const Case cases[] = {
      {"8 bit", MakeBmp(pic, 8), true, 0},
      {"24 bit", MakeBmp(pic, 24), true, 0},
      {"4 bit", MakeBmp(pic, 4), true, 0},
      {"core header", MakeBmp(pic, 8, false, true), false, 0},
      {"RLE8 stays RLE8", MakeRleBmp(pic, 8), true, 1},
      {"V5 bit fields", MakeBitFieldsBmp(pic, 32, 0xFF0000, 0xFF00, 0xFF, true), false, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    CCeBitmap b;
    ASSERT_TRUE(b.SetBitmap(dir.write("in" + std::to_string(n) + ".bmp", c.file))) << c.what;
    const std::string out = (dir.path() / ("out" + std::to_string(n++) + ".bmp")).string();
    ASSERT_TRUE(b.SaveBitmapToFile(out)) << c.what;
    const auto written = tw4800::paths::readFile(out);
    ASSERT_TRUE(written) << c.what;
    if (c.byteExact) {
      EXPECT_EQ(*written, c.file) << c.what;
    }
    // File header: "BM", size, offset of the pixels; a 40-byte information header.
    ASSERT_GE(written->size(), 54u);
    // Copied with memcpy because the fields at offsets 10, 14 and 30 are not aligned for a 32-bit
    // read. The file stores them lowest byte first, so the values come out right on a
    // little-endian host.
    std::uint32_t size, offset, hdr, compression;
    std::memcpy(&size, written->data() + 2, 4);
    std::memcpy(&offset, written->data() + 10, 4);
    std::memcpy(&hdr, written->data() + 14, 4);
    std::memcpy(&compression, written->data() + 30, 4);
    EXPECT_EQ(written->substr(0, 2), "BM") << c.what;
    EXPECT_EQ(size, written->size()) << c.what;
    EXPECT_EQ(hdr, 40u) << c.what;
    EXPECT_EQ(compression, c.compression) << c.what;
    EXPECT_LE(offset, written->size()) << c.what;
    // Loading the saved file again shows that no pixel was lost, also where the bytes were allowed
    // to change.
    CCeBitmap again;
    ASSERT_TRUE(again.SetBitmap(out)) << c.what;
    ExpectPixels(again, pic, c.what);
  }
  // Saving does not create folders: a path through a missing one makes the call return false.
  CCeBitmap b;
  ASSERT_TRUE(b.SetBitmap(dir.write("x.bmp", MakeBmp(pic, 24))));
  EXPECT_FALSE(b.SaveBitmapToFile((dir.path() / "no-such-folder" / "y.bmp").string()));
}

TEST(BitmapResources, LoadedThroughTheInstalledLoader) {
  const std::string face = MakeBmp(Pattern(28, 22), 4);
  // The loader is global and captures face by reference, so it has to be taken out before the test
  // returns.
  tw4800::model::SetBitmapResourceLoader([&](int id) -> std::optional<std::string> {
    if (id == 141) return face;
    return std::nullopt;
  });
  CBitmapSet pool;
  EXPECT_EQ(pool.AddBitmap(141), 0);
  // 141 + 0x10000 is 65677, whose low 16 bits are 141 again, so the same picture is found and its
  // reference count becomes 2.
  EXPECT_EQ(pool.AddBitmap(141 + 0x10000), 0);  // only the low 16 bits count
  EXPECT_EQ(pool.GetBitmap(0)->GetRef(), 2);
  EXPECT_EQ(pool.AddBitmap(202), -1);
  // Picture 141 is still in the pool here, yet adding it by number now fails, because a number is
  // resolved through the loader before the pool can find a match.
  tw4800::model::SetBitmapResourceLoader(nullptr);
  EXPECT_EQ(pool.AddBitmap(141), -1);
}

}  // namespace

// The pool and the translator read run-length pictures with one decoder: every variant either
// loads in both or is refused by both.
TEST(BitmapPool, RunLengthPicturesAsTheTranslatorReadsThem) {
  const Picture pic = Pattern(9, 4);
  struct Case {
    std::string what;
    std::string file;
    bool loads;
  };
  std::vector<Case> cases;
  // Builds the same six variants for both run-length kinds. The strings of raw codes carry
  // explicit lengths because they begin with zero bytes.
  for (int bits : {8, 4}) {
    const std::string rle = MakeRleBmp(pic, bits);
    const std::string tag = bits == 8 ? "RLE8 " : "RLE4 ";
    const std::string noEnd = rle.substr(0, rle.size() - 2);
    cases.push_back({"as written", rle, true});
    cases.push_back({"no end mark", noEnd, true});
    // Six bytes are the end mark and the last four bytes of row data, so the last row stays
    // incomplete.
    cases.push_back({"cut inside the last row", rle.substr(0, rle.size() - 6), false});
    // 00 02 announces a delta that needs two more bytes, across and up, but just one follows.
    cases.push_back({"cut inside a delta", noEnd.substr(0, noEnd.size() - 2) + std::string("\0\2\1", 3), false});
    // RLE8 refuses an end of line after the last row ("Decompression failed"); RLE4 ends there.
    cases.push_back({"end of line after the last row", noEnd + std::string("\0\0", 2), bits == 4});
    // The delta replaces the last two bytes of row data and asks for a move of 127 columns and 127
    // rows in a 9x4 picture. Both readers must accept it and stop at the 00 01 that follows,
    // without writing outside the picture.
    cases.push_back({"delta past the picture, then the end", noEnd.substr(0, noEnd.size() - 2) +
                                                             std::string("\0\2\x7f\x7f\0\1", 6), true});
    // Prefixes the six cases just added, entries 0 to 5 in the first round and 6 to 11 in the
    // second. The 6 must follow the number of push_back calls above.
    for (std::size_t i = cases.size() - 6; i < cases.size(); ++i) cases[i].what = tag + cases[i].what;
  }
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    const auto bytes = reinterpret_cast<const std::uint8_t*>(c.file.data());
    const bool translator = static_cast<bool>(tw4800::bitmap::loadBmp({bytes, c.file.size()}));
    // A fresh pool per case keeps a match with an earlier picture out of the result.
    CBitmapSet pool;
    const bool loaded = pool.AddBitmap(dir.write("rle" + std::to_string(n++) + ".bmp", c.file)) >= 0;
    EXPECT_EQ(translator, c.loads) << c.what;
    EXPECT_EQ(loaded, c.loads) << c.what;
  }
}
