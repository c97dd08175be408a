/*
 * Exercises an image that holds bytes as sorted, non-touching blocks by 32-bit address. The tests
 * fill it through Add, raw binary loads or Intel hex and S-record text, then compare the block
 * layout or read bytes back through CopyRange, GetNextData and SaveBinaryRange. Add and the
 * loaders return an empty optional on success and the message on failure, so ASSERT_FALSE on a
 * call means that it worked. A refused Add leaves the image as it was, while a failed text load
 * leaves it empty.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "memory_image.h"

using tw4800::devicelink::CMemoryImage;

namespace {

// Each value is its offset plus `first`, wrapping past 255, so a byte read back tells where in its
// source it came from.
std::vector<std::uint8_t> bytes(int n, std::uint8_t first = 0) {
  std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first + i);
  return v;
}

// Reduces the image to start and size of each block; contents are not compared and need checks of
// their own.
std::vector<std::pair<std::uint32_t, std::size_t>> layout(const CMemoryImage& m) {
  std::vector<std::pair<std::uint32_t, std::size_t>> out;
  for (const auto& b : m.Blocks()) out.emplace_back(b.start, b.data.size());
  return out;
}

using Layout = std::vector<std::pair<std::uint32_t, std::size_t>>;

TEST(LoaderMemoryImage, JoinsTouchingBlocksAndKeepsOrder) {
  CMemoryImage m;
  const auto ten = bytes(10);
  ASSERT_FALSE(m.Add(0x100, 10, ten.data()));
  ASSERT_FALSE(m.Add(0x10A, 10, ten.data()));
  EXPECT_EQ(layout(m), (Layout{{0x100, 20}}));
  ASSERT_FALSE(m.Add(0xF6, 10, ten.data()));  // in front
  EXPECT_EQ(layout(m), (Layout{{0xF6, 30}}));
  ASSERT_FALSE(m.Add(0x120, 10, ten.data()));
  EXPECT_EQ(layout(m), (Layout{{0xF6, 30}, {0x120, 10}}));
  // The gap runs from 0x114 to 0x11F, 12 bytes, so both neighbours join through it: 0xF6 + 52 =
  // 0x12A, the end of the block at 0x120.
  ASSERT_FALSE(m.Add(0x114, 12, bytes(12).data()));  // fills the gap exactly
  EXPECT_EQ(layout(m), (Layout{{0xF6, 52}}));
  EXPECT_EQ(m.GetTotalBytes(), 52u);
  std::uint8_t got[4];
  m.CopyRange(got, 0x113, 4, 0xEE);
  EXPECT_EQ(got[0], 9);   // last of the block at 0x10A
  EXPECT_EQ(got[1], 0);   // first of the gap filler
}

TEST(LoaderMemoryImage, RefusesOverlapsWholly) {
  CMemoryImage m;
  const auto ten = bytes(10);
  ASSERT_FALSE(m.Add(0x100, 10, ten.data()));
  // With the block at 0x100 to 0x109, four bytes at 0x105 lie inside it, at 0xFD they hit only its
  // first byte and at 0x109 only its last. The 0x20 bytes at 0xF0 enclose it, which a check of the
  // new range's two ends alone would miss.
  for (std::uint32_t at : {0x105u, 0xFDu, 0x109u, 0x0F0u}) {
    const int n = at == 0x0F0u ? 0x20 : 4;
    auto e = m.Add(at, static_cast<std::size_t>(n), bytes(n).data());
    ASSERT_TRUE(e) << std::hex << at;
    EXPECT_EQ(*e, "Multiple definitions for same address !");
  }
  EXPECT_EQ(layout(m), (Layout{{0x100, 10}}));
}

TEST(LoaderMemoryImage, RefusesDataPastTheAddressSpace) {
  CMemoryImage m;
  // Four bytes from 0xFFFFFFFE would end at 0x100000002. From 0xFFFFFFFC they end at exactly
  // 0x100000000, which is allowed; that exclusive end needs more than 32 bits.
  EXPECT_TRUE(m.Add(0xFFFFFFFEull, 4, bytes(4).data()));
  EXPECT_FALSE(m.Add(0xFFFFFFFCull, 4, bytes(4).data()));
  EXPECT_EQ(m.EndAddress(), 0x100000000ull);
}

TEST(LoaderMemoryImage, NextDataSkipsGaps) {
  CMemoryImage m;
  ASSERT_FALSE(m.Add(0x10, 8, bytes(8).data()));
  ASSERT_FALSE(m.Add(0x40, 4, bytes(4, 0x80).data()));
  std::uint8_t out[16];
  std::uint64_t cursor = 0x14;
  // Only 0x14 to 0x17 are returned although the buffer has room for more: one call never crosses a
  // gap. The cursor stays at the first byte returned, so a caller must add the count itself before
  // the next call.
  EXPECT_EQ(m.GetNextData(cursor, out, 16), 4u);
  EXPECT_EQ(cursor, 0x14u);
  EXPECT_EQ(out[0], 4);
  cursor = 0x20;  // in the gap
  EXPECT_EQ(m.GetNextData(cursor, out, 16), 4u);
  EXPECT_EQ(cursor, 0x40u);
  EXPECT_EQ(out[0], 0x80);
  cursor = 0x44;
  EXPECT_EQ(m.GetNextData(cursor, out, 16), 0u);
}

TEST(LoaderMemoryImage, SavesInclusiveRangesWithFill) {
  struct Case {
    std::uint32_t start, end;
    std::size_t size;
  };
  CMemoryImage m;
  ASSERT_FALSE(m.Add(0x1000, 3, bytes(3, 1).data()));
  // The end address is part of the range, so the size is end - start + 1: 0x1000 to 0x1100 gives
  // 257 bytes. The last case reaches one byte past the data on both sides, and those come out as
  // 0xFF.
  for (const Case c : {Case{0x1000, 0x1000, 1}, Case{0x1000, 0x1100, 257}, Case{0x0FFF, 0x1003, 5}}) {
    std::string out;
    m.SaveBinaryRange(out, c.start, c.end);
    ASSERT_EQ(out.size(), c.size);
    if (c.start == 0x0FFF) {
      EXPECT_EQ(out, std::string("\xFF\x01\x02\x03\xFF", 5));
    }
    if (c.start == 0x1000) {
      EXPECT_EQ(out[0], '\x01');
    }
  }
  CMemoryImage empty;
  std::string out;
  empty.SaveBinaryRange(out, 0, 299);
  EXPECT_EQ(out, std::string(300, '\xFF'));
}

TEST(LoaderMemoryImage, RawLoadAddsAtConsecutiveAddressesAndReportsOverlap) {
  CMemoryImage m;
  std::string data(700, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i);
  std::istringstream in(data);
  ASSERT_FALSE(m.LoadBinary(in, 0xF00000));
  EXPECT_EQ(layout(m), (Layout{{0xF00000, 700}}));
  std::istringstream again(data);
  // 0xF00100 lies inside the 700 (0x2BC) bytes already loaded. A new stream is needed because the
  // first one has been read to its end.
  auto e = m.LoadBinary(again, 0xF00100);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, "Multiple definitions for same address !");
}

// A file whose reading fails after its first bytes, as a disk or a network share may.
struct FailingFile : std::streambuf {
  explicit FailingFile(std::string head) : head_(std::move(head)) {}
  // The first call hands out the whole head, the next one throws. The reading functions of
  // std::istream catch that and set badbit, which is how a loader can tell a failure from the end
  // of the file. The head must not be empty, since its first character is returned as available.
  int_type underflow() override {
    if (served_) throw std::runtime_error("read error");
    served_ = true;
    setg(head_.data(), head_.data(), head_.data() + head_.size());
    return traits_type::to_int_type(head_[0]);
  }
  std::string head_;
  bool served_ = false;
};

TEST(LoaderMemoryImage, ReadErrorIsNoEndOfTheFile) {
  {
    FailingFile file(std::string(300, '\x11'));
    std::istream in(&file);
    CMemoryImage m;
    EXPECT_EQ(m.LoadBinary(in, 0xF00000).value_or(""), "Can not read file");
  }
  {
    // The record is complete and its checksum is right, yet nothing of it may stay in the image
    // once the next read fails.
    FailingFile file(":0100200077" "68\r\n");
    std::istream in(&file);
    CMemoryImage m;
    EXPECT_EQ(m.LoadTextFile(in).value_or(""), "Error in line 1: Can not read file");
    EXPECT_EQ(m.GetTotalBytes(), 0u);
  }
}

// ---- text files ----

struct TextCase {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a NUL: NulInsideTheFile passes
  // the length 16, which is 13 characters of record, CR, LF and the NUL.
  std::string text;
  const char* error;  // nullptr: loads
  Layout blocks;
};

std::string crlf(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

class HexTextLoad : public ::testing::TestWithParam<TextCase> {};

TEST_P(HexTextLoad, LoadsOrFailsWithItsLine) {
  const TextCase& c = GetParam();
  CMemoryImage m;
  const auto one = bytes(1);
  // If this block survived, it would show up in the layout after a good load and in the byte total
  // after a failed one.
  ASSERT_FALSE(m.Add(0x7000000, 1, one.data()));  // replaced by any text load
  std::istringstream in(c.text);
  auto e = m.LoadTextFile(in);
  if (c.error) {
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, c.error);
    EXPECT_EQ(m.GetTotalBytes(), 0u);
  } else {
    ASSERT_FALSE(e) << *e;
    EXPECT_EQ(layout(m), c.blocks);
  }
}

// Apart from the two checksum cases, records meant to reach a later check carry a correct
// checksum, so that the intended error is the one reported. Address arithmetic in the Intel cases:
// linear 0x00F0 gives 0x00F0 << 16 = 0xF00000, segment 0x1000 gives 0x1000 * 16 = 0x10000. An
// S-record count covers address, data and checksum: S1 with 07 is 2 + 4 + 1, while S1 with 02
// leaves one byte for a two-byte address.
INSTANTIATE_TEST_SUITE_P(
    Files, HexTextLoad,
    ::testing::Values(
        TextCase{"IntelTwoRecords",
                 crlf({":0400100001020304E2", ":02001400AABB85", ":00000001FF"}), nullptr,
                 {{0x10, 6}}},
        TextCase{"IntelLinearAddress",
                 crlf({":0200000400F00A", ":040000001122334452", ":00000001FF"}), nullptr,
                 {{0xF00000, 4}}},
        TextCase{"IntelSegmentAddress", crlf({":020000021000EC", ":0100000055AA"}), nullptr,
                 {{0x10000, 1}}},
        TextCase{"IntelEofDoesNotEndTheLoad",
                 crlf({":00000001FF", ":0100200077" "68"}),
                 nullptr, {{0x20, 1}}},
        TextCase{"LowerCaseDigitsAndCtrlZ", ":01002000ab34\r\n\x1A junk", nullptr, {{0x20, 1}}},
        TextCase{"LfOnlyFailsAfterTheFirstRecord", ":0100200077" "68\n:0100210077" "67\n",
                 "Error in line 2: Expected CR or LF", {}},
        TextCase{"ChecksumInLineThree",
                 crlf({":0100200077" "68", ":0100210077" "67", ":0100220077" "00"}),
                 "Error in line 3: CheckSum error !", {}},
        TextCase{"UnknownType", "hello\r\n", "Error in line 1: Can not identify file type", {}},
        TextCase{"EmptyFile", "", "Error in line 1: Can not identify file type", {}},
        TextCase{"BadDigit", ":01002G0077" "68\r\n",
                 "Error in line 1: Expected Hex character : 0..9, A..F", {}},
        TextCase{"WrongStart", crlf({":0100200077" "68", "S1040020AA31"}),
                 "Error in line 2: Unexpected character", {}},
        TextCase{"Overlap", crlf({":0100200077" "68", ":0100200077" "68"}),
                 "Error in line 2: Multiple definitions for same address !", {}},
        TextCase{"ExtendedAddressWithoutItsBytes", crlf({":0100000400FB"}),
                 "Error in line 1: Byte count too small for the address", {}},
        TextCase{"IntelPastTheAddressSpace", crlf({":02000004FFFFFC", ":04FFFE0001020304F5"}),
                 "Error in line 2: Address out of range", {}},
        TextCase{"SRecords",
                 crlf({"S00600004844521B", "S107010001020304ED", "S20802000000050607E3",
                       "S3090300000008091011C1", "S9030000FC"}),
                 nullptr, {{0x0100, 4}, {0x020000, 4}, {0x03000000, 4}}},
        TextCase{"SRecordCountTooSmall", crlf({"S10201FC"}),
                 "Error in line 1: Byte count too small for the address", {}},
        TextCase{"S3CountTooSmall", crlf({"S304000000FB"}),
                 "Error in line 1: Byte count too small for the address", {}},
        TextCase{"SRecordPastTheAddressSpace", crlf({"S307FFFFFFFF0102F9"}),
                 "Error in line 1: Address out of range", {}},
        TextCase{"SRecordChecksum", crlf({"S107010001020304EE"}),
                 "Error in line 1: CheckSum error !", {}},
        TextCase{"NulInsideTheFile", std::string(":0100200077" "68\r\n\0:", 16),
                 "Error in line 2: Unexpected character", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoaderMemoryImage, LoadsLargeFilesThroughTheWindow) {
  // 4000 records of 16 bytes: more than one window of text.
  std::string text;
  char line[64];
  for (int r = 0; r < 4000; ++r) {
    const unsigned address = static_cast<unsigned>(r * 16);
    // 4000 * 16 = 64000 stays below 0x10000, so this holds for the first record only and one
    // extended address record is written.
    if (address % 0x10000 == 0) {
      const unsigned hi = address >> 16;
      std::snprintf(line, sizeof line, ":02000004%04X%02X\r\n", hi,
                    static_cast<unsigned>((0x100 - ((2 + 4 + (hi >> 8) + (hi & 0xFF)) & 0xFF)) & 0xFF));
      text += line;
    }
    // The sum starts with the byte count and both address bytes; the type is 0 and adds nothing.
    // For record 0 the data adds 0 + 1 + ... + 15 = 120, so the sum is 136 (0x88) and the checksum
    // 0x78.
    unsigned sum = 16 + ((address >> 8) & 0xFF) + (address & 0xFF);
    std::snprintf(line, sizeof line, ":10%04X00", address & 0xFFFF);
    text += line;
    for (int i = 0; i < 16; ++i) {
      const unsigned b = static_cast<unsigned>((r + i) & 0xFF);
      sum += b;
      std::snprintf(line, sizeof line, "%02X", b);
      text += line;
    }
    std::snprintf(line, sizeof line, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += line;
  }
  ASSERT_GT(text.size(), 120000u);
  CMemoryImage m;
  std::istringstream in(text);
  auto e = m.LoadTextFile(in);
  ASSERT_FALSE(e) << *e;
  EXPECT_EQ(layout(m), (Layout{{0, 64000}}));
  std::uint8_t b[2];
  // The last record starts with 3999 & 0xFF = 0x9F, so a slip or repeat at a window's edge would
  // show here.
  m.CopyRange(b, 3999 * 16, 2, 0);
  EXPECT_EQ(b[0], static_cast<std::uint8_t>(3999 & 0xFF));
}

}  // namespace
