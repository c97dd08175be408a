// The built-in IR code table, the chip database map and the two encoders.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "firmware/app.h"
#include "firmware/ir_database.h"

namespace tw4800::firmware {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encodeF1(std::uint16_t v) {
  std::uint8_t out[kCodeBufferSize];
  const int n = EncodeCodeF1(v, out);
  return Bytes(out, out + n);
}
Bytes encodeF0(std::uint8_t system, std::uint8_t command) {
  std::uint8_t out[kCodeBufferSize];
  const int n = EncodeCodeF0(system, command, out);
  return Bytes(out, out + n);
}

TEST(IrEncoders, KnownStreams) {
  EXPECT_EQ(encodeF1(0x000C), (Bytes{0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8, 0x20, 0x40, 0x3F, 0x4F, 0xAF,
                                     0x04, 0x00, 0x12, 0x3F, 0x4F, 0xAF, 0x10, 0x00, 0x12, 0xDF}));
  EXPECT_EQ(encodeF0(0x16, 0x0C),
            (Bytes{0x00, 0x0F, 0x6E, 0x04, 0x64, 0xA8, 0x10, 0x20, 0x30, 0x60, 0x3F, 0x5F, 0xAF, 0x47, 0x00, 0x14, 0x00, 0x15,
                   0x04, 0x00, 0x10, 0x04, 0xFC, 0x7C, 0xBD, 0x1E, 0x01, 0x28, 0x40, 0x05, 0x01, 0x00, 0x04, 0x01, 0xDF}));
}

TEST(IrEncoders, F1RefusesValuesOutOfRange) {
  std::uint8_t out[kCodeBufferSize];
  EXPECT_EQ(EncodeCodeF1(0x0080, out), 0);  // command above 0x7F
  EXPECT_EQ(EncodeCodeF1(0x2000, out), 0);  // system code 0x20
  EXPECT_GT(EncodeCodeF1(0x1F7F, out), 0);
}

TEST(IrEncoders, EveryStreamFitsTheBuffer) {
  std::uint8_t out[kCodeBufferSize];
  for (unsigned system = 0; system < 256; system += 17) {
    for (unsigned command = 0; command < 256; ++command) {
      const int n = EncodeCodeF0(static_cast<std::uint8_t>(system), static_cast<std::uint8_t>(command), out);
      ASSERT_GT(n, 12);
      ASSERT_LT(n, kCodeBufferSize);
    }
  }
  for (unsigned v = 0; v <= 0x1FFF; v += 7) {
    if ((v & 0xFF) > 0x7F) continue;
    const int n = EncodeCodeF1(static_cast<std::uint16_t>(v), out);
    ASSERT_GT(n, 10);
    ASSERT_LT(n, kCodeBufferSize);
  }
}

TEST(IrTable, RecordsHaveTheirCodeSetsAndCommandCounts) {
  struct Row {
    unsigned device, codeSet, family, system, commands;
  };
  const Row rows[] = {{1, 0, 0, 0, 0},          {2, 0, 0, 0, 0},          {3, 157, 0xF1, 0x14, 54},
                      {4, 157, 0xF1, 0x1A, 52}, {5, 1076, 0xF0, 0x16, 28}, {6, 539, 0xF0, 0x04, 68},
                      {7, 9000, 0xF1, 0, 48},   {8, 0, 0, 0, 0},          {9, 194, 0xF1, 0x04, 47},
                      {10, 269, 0xF1, 0x10, 51}, {11, 29, 0xF1, 0x12, 34}, {12, 1089, 0xF1, 0x11, 48},
                      {13, 54, 0xF1, 0, 42},    {14, 81, 0xF1, 0x05, 66}, {15, 9100, 0xF0, 0x24, 29}};
  for (const Row& r : rows) {
    const std::uint8_t* rec = irdb::kCodeSetTable[r.device - 1];
    EXPECT_EQ(unsigned(rec[0] | rec[1] << 8), r.codeSet) << r.device;
    EXPECT_EQ(rec[2], r.family) << r.device;
    EXPECT_EQ(rec[3], r.system) << r.device;
    EXPECT_EQ(rec[89], 0) << r.device;
    unsigned commands = 0;
    const unsigned none = r.family == 0xF0 ? 0x64 : 0xFF;
    if (r.family != 0)
      for (int f = 1; f <= 86; ++f) commands += rec[3 + f] != none;
    EXPECT_EQ(commands, r.commands) << r.device;
    if (r.family == 0xF1) {
      for (int f = 1; f <= 86; ++f) EXPECT_TRUE(rec[3 + f] == 0xFF || rec[3 + f] <= 0x7F) << r.device << " " << f;
    }
  }
  const std::uint8_t d3[12] = {0x0C, 0x0C, 0x21, 0x20, 0x0D, 0x11, 0x10, 0x34, 0x32, 0x22, 0x23, 0x30};
  const std::uint8_t d5[12] = {0x0C, 0x0C, 0x21, 0x20, 0x0D, 0x11, 0x10, 0x00, 0x01, 0x02, 0x03, 0x04};
  const std::uint8_t d15[12] = {0x0C, 0x0C, 0xEF, 0xF0, 0x64, 0x64, 0x64, 0x64, 0x59, 0x5A, 0x5B, 0x58};
  for (int f = 0; f < 12; ++f) {
    EXPECT_EQ(irdb::kCodeSetTable[2][4 + f], d3[f]);
    EXPECT_EQ(irdb::kCodeSetTable[4][4 + f], d5[f]);
    EXPECT_EQ(irdb::kCodeSetTable[14][4 + f], d15[f]);
  }
}

TEST(IrTable, LookupCases) {
  std::uint8_t out[kCodeBufferSize];
  int length = -1;
  // Device 5, code set 1076, function 8: command 0x00 of family 0xF0, system code 0x16.
  ASSERT_EQ(FindBuiltInCode(5, 1076, 8, out, &length), 0);
  EXPECT_EQ(Bytes(out, out + length), encodeF0(0x16, 0x00));
  // Device 13 (TV), code set 54, function 1 (Power): command 0x0C of family 0xF1, system 0.
  ASSERT_EQ(FindBuiltInCode(13, 54, 1, out, &length), 0);
  EXPECT_EQ(Bytes(out, out + length), encodeF1(0x000C));
  // No command: found, nothing to send.
  EXPECT_EQ(FindBuiltInCode(15, 9100, 5, out, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(FindBuiltInCode(13, 54, 87, out, &length), 0);
  EXPECT_EQ(length, 0);
  // No record: another code set, a device id outside the table, an empty record.
  EXPECT_EQ(FindBuiltInCode(3, 158, 1, out, &length), 3);
  EXPECT_EQ(FindBuiltInCode(0, 0, 1, out, &length), 3);
  EXPECT_EQ(FindBuiltInCode(16, 0, 1, out, &length), 3);
  EXPECT_EQ(FindBuiltInCode(1, 0, 1, out, &length), 3);
}

TEST(IrTable, ChipDatabaseMap) {
  unsigned device = 3, codeSet = 158, function = 1;
  ASSERT_EQ(MapToChipDatabase(&device, &codeSet, &function), 0);
  EXPECT_EQ(device, 0xCBu);
  EXPECT_EQ(codeSet, 185u);
  EXPECT_EQ(function, 0x20u);
  // Function 4 of every pair is chip function 0x17; function 0x1F of device 13 is 0x10.
  device = 13, codeSet = 60, function = 4;
  ASSERT_EQ(MapToChipDatabase(&device, &codeSet, &function), 0);
  EXPECT_EQ(device, 0xD4u);
  EXPECT_EQ(codeSet, 87u);
  EXPECT_EQ(function, 0x17u);
  device = 13, codeSet = 60, function = 0x1F;
  ASSERT_EQ(MapToChipDatabase(&device, &codeSet, &function), 0);
  EXPECT_EQ(function, 0x10u);
  // Device 1 has no pair; a function that no row names for the pair is not mapped.
  device = 1, codeSet = 0, function = 1;
  EXPECT_EQ(MapToChipDatabase(&device, &codeSet, &function), 3);
  EXPECT_EQ(device, 1u);
  device = 13, codeSet = 60, function = 200;
  EXPECT_EQ(MapToChipDatabase(&device, &codeSet, &function), 3);
  // Every function of the sample database maps for the chip-database code sets.
  for (unsigned dev : {13u, 14u, 6u, 10u})
    for (unsigned f = 1; f <= 29; ++f) {
      unsigned d = dev, c = 1, fn = f;
      EXPECT_EQ(MapToChipDatabase(&d, &c, &fn), 0) << dev << " " << f;
    }
}

}  // namespace
}  // namespace tw4800::firmware
