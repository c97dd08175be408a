// The built-in IR code database: the table lookup, the map onto the IR chip's database, and
// the two encoders that turn a command byte into the code stream of the IR send driver.
#include "firmware/ir_database.h"

#include <cstring>

#include "firmware/app.h"
#include "firmware/heap.h"
#include "firmware/sys.h"

namespace tw4800::firmware {

namespace {

// The four bytes from offset 6 double as the timing table of writeRuns, so a change to them also
// changes the indices written for the runs.
constexpr std::uint8_t kHeaderF0[12] = {0x00, 0x0F, 0x6E, 0x04, 0x64, 0xA8, 0x10, 0x20, 0x30, 0x60, 0x3F, 0x5F};
constexpr std::uint8_t kHeaderF1[10] = {0x00, 0x0F, 0x6E, 0x02, 0x65, 0xA8, 0x20, 0x40, 0x3F, 0x4F};

// The code-stream writer: the output position (current byte, its free bits) and the pending
// duration bits, oldest in bit 0.
struct Stream {
  std::uint8_t* out;
  int pos;       // index of the current byte
  int freeBits;  // free bits of the current byte
  int pendingCount;
  std::uint32_t pending;
};

// The case for 32 and more is needed because shifting a 32-bit value by its full width is
// undefined.
constexpr std::uint32_t mask(int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

// Writes the low n bits, lowest first, across byte borders. With 6 bits free, 0xEF puts 0x2F << 2
// = 0xBC into the current byte and the remaining 3 into the next one.
void StreamPutBits(Stream& s, std::uint32_t value, int n) {
  if (n <= 0) return;
  value &= mask(n);
  while (n > 0) {
    if (s.freeBits == 0) {
      // A new byte must start at 0 because bits are only ORed in.
      s.out[++s.pos] = 0;
      s.freeBits = 8;
    }
    const int used = 8 - s.freeBits;
    const int take = n < s.freeBits ? n : s.freeBits;
    s.out[s.pos] = static_cast<std::uint8_t>(s.out[s.pos] | ((value & mask(take)) << used));
    value >>= take;
    n -= take;
    s.freeBits -= take;
  }
}

// Widths 0 and 8 flush the pending bits first, which keeps the order; other widths go through the
// pending bits.
void StreamPutCode(Stream& s, std::uint32_t value, int width) {
  if (width == 8 || width == 0) {
    StreamPutBits(s, s.pending, s.pendingCount);
    s.pending = 0;
    s.pendingCount = 0;
    if (width == 8) StreamPutBits(s, value, 8);
    return;
  }
  if (width == 3) {
    if (value <= 2) {
      width = 2;
    } else {
      // Values from 3 up take four bits: 5 becomes (5 - 3) | 0xC = 0xE.
      value = (value - 3) | 0xC;
      width = 4;
    }
  }
  s.pending |= (value & mask(width)) << s.pendingCount;
  s.pendingCount += width;
  // Up to three bits are held back, since a run of four ones shows only once the fourth bit is
  // there.
  if (s.pendingCount < 4) return;
  // Four ones in a row are replaced by the byte 0xEF. For single bits 0, 1, 1, 1, 1 the 0 leaves
  // at the fourth bit, and the fifth completes the run.
  if ((s.pending & 0xF) == 0xF) {
    StreamPutBits(s, 0xEF, 8);
    s.pending >>= 4;
    s.pendingCount -= 4;
    return;
  }
  StreamPutBits(s, s.pending & mask(width), width);
  s.pending >>= width;
  s.pendingCount -= width;
}

void StreamPutSymbol(Stream& s, std::uint8_t byte, int zeroBits) {
  if (zeroBits != 0) StreamPutCode(s, 0, zeroBits);
  StreamPutCode(s, byte, 8);
}

Stream startStream(std::uint8_t* out, const std::uint8_t* header, int length) {
  std::memcpy(out, header, static_cast<std::size_t>(length));
  // With no free bits in the last header byte, the first write opens the byte after it.
  return Stream{out, length - 1, 0, 0, 0};
}

// Returns the total length, header included. Pending bits are not written here, so an encoder must
// end with StreamPutSymbol, which flushes them.
int finish(const Stream& s) {
  if (s.freeBits > 0 && s.freeBits < 8) s.out[s.pos] = static_cast<std::uint8_t>(s.out[s.pos] & mask(8 - s.freeBits));
  return s.pos + 1;
}

// Index of `duration` in the timing table; 0xFF (written as 3 with width 2) when absent.
void TimingIndex(const std::uint8_t* table, int entries, std::uint8_t duration, std::uint8_t* index, int* width) {
  *index = 0xFF;
  for (int i = 0; i < entries; ++i) {
    if (table[i] == duration) {
      *index = static_cast<std::uint8_t>(i);
      break;
    }
  }
  *width = 2;
}

// F1: the duration indices of one 14-bit frame word.
int frameDurations(std::uint16_t w, std::uint8_t* list) {
  int n = 0;
  int level = 1;
  // Bit 13 is set in both frame words and is the starting level. A bit equal to the one before
  // adds two 0 entries, a change adds one 1: after that 1, the bits 1, 0, 0 give 0, 0, 1, 0, 0.
  for (int bit = 12; bit >= 0; --bit) {
    const int b = (w >> bit) & 1;
    if (b == level) {
      list[n++] = 0;
      list[n++] = 0;
    } else {
      list[n++] = 1;
      level = b;
    }
  }
  // Makes the count odd; the one zero bit that the caller puts before its next symbol makes it
  // even. At most 27 entries arise, which fit the caller's list of 32.
  if (n % 2 == 0) list[n++] = 0;
  return n;
}

// F0: the runs of the 52-bit pattern from bit 51 down, written as 2-bit timing indices.
void writeRuns(Stream& s, const std::uint8_t* pattern) {
  const auto bitAt = [&](int i) { return (pattern[i / 8] >> (i % 8)) & 1; };
  int i = 51;
  while (i >= 0) {
    const int v = bitAt(i);
    int length = 0;
    while (i >= 0 && bitAt(i) == v) {
      ++length;
      --i;
    }
    std::uint8_t index = 0;
    int width = 2;
    // Run lengths 1, 2, 3 and 6 become 16, 32, 48 and 96, which are indices 0 to 3.
    TimingIndex(kHeaderF0 + 6, 4, static_cast<std::uint8_t>(length * 16), &index, &width);
    StreamPutCode(s, index, width);
  }
}

}  // namespace

int EncodeCodeF1(std::uint16_t value, std::uint8_t* out) {
  const unsigned command = value & 0xFF;
  if (command > 0x7F || value > 0x1FFF) return 0;
  const unsigned system = (value >> 8) & 0x1F;
  // For value 0x0541 the system is 5 and the command 0x41, so 0x1000 stays clear: 0x2000 | 0x140 |
  // 0x01 = 0x2141.
  std::uint16_t w = static_cast<std::uint16_t>(0x2000 | (command < 0x40 ? 0x1000 : 0) | (system << 6) | (command & 0x3F));
  std::uint8_t list[32];
  Stream s = startStream(out, kHeaderF1, sizeof kHeaderF1);
  StreamPutSymbol(s, 0xAF, 0);
  int n = frameDurations(w, list);
  for (int i = 0; i < n; ++i) StreamPutCode(s, list[i], 1);
  StreamPutSymbol(s, 0x3F, 1);
  StreamPutSymbol(s, 0x4F, 0);
  StreamPutSymbol(s, 0xAF, 0);
  // The second frame differs only in bit 11, which the system bits (6 to 10) never reach.
  w = static_cast<std::uint16_t>(w | 0x0800);
  n = frameDurations(w, list);
  for (int i = 0; i < n; ++i) StreamPutCode(s, list[i], 1);
  StreamPutSymbol(s, 0xDF, 1);
  return finish(s);
}

int EncodeCodeF0(std::uint8_t systemCode, std::uint8_t command, std::uint8_t* out) {
  std::uint8_t pattern[7] = {};
  const unsigned v = (unsigned{systemCode} << 8) | command;
  for (int f = 15; f >= 0; --f) {
    // Each bit of v sets one of two neighbouring positions: a 1 at f = 0 sets bit 1, a 0 sets bit
    // 0. The 16 bits fill pattern bytes 0 to 3.
    const int bit = ((v >> f) & 1) ? 2 * f + 1 : 2 * f;
    pattern[bit / 8] = static_cast<std::uint8_t>(pattern[bit / 8] | (1u << (bit % 8)));
  }
  pattern[4] = 0x53;
  pattern[5] = 0xC9;
  pattern[6] = 0x0F;
  Stream s = startStream(out, kHeaderF0, sizeof kHeaderF0);
  StreamPutSymbol(s, 0xAF, 0);
  writeRuns(s, pattern);
  StreamPutSymbol(s, 0x3F, 0);
  pattern[4] = 0x5C;
  StreamPutSymbol(s, 0x5F, 0);
  StreamPutSymbol(s, 0xAF, 0);
  writeRuns(s, pattern);
  StreamPutSymbol(s, 0xDF, 0);
  return finish(s);
}

// Returns 3 if the table has no such device and code set. A result of 0 with length 0 means that
// the set is known but has nothing to send for this function.
int FindBuiltInCode(unsigned device, unsigned codeSet, unsigned function, std::uint8_t* out, int* outLength) {
  *outLength = 0;
  if (device < 1 || device > irdb::kDeviceCount) return 3;
  const std::uint8_t* r = irdb::kCodeSetTable[device - 1];
  if ((r[0] | (r[1] << 8)) != static_cast<int>(codeSet)) return 3;
  const std::uint8_t family = r[2];
  if (family != irdb::kFamilyF0 && family != irdb::kFamilyF1) return 3;
  if (function < 1 || function > irdb::kFunctionCount) return 0;
  // Functions count from 1, so the first command is r[4]; r[3] is the system byte for both
  // encoders.
  const std::uint8_t command = r[3 + function];
  if (family == irdb::kFamilyF0) {
    if (command == irdb::kNoCommandF0) return 0;
    *outLength = EncodeCodeF0(r[3], command, out);
  } else {
    if (command == irdb::kNoCommandF1) return 0;
    *outLength = EncodeCodeF1(static_cast<std::uint16_t>((r[3] << 8) | command), out);
  }
  return 0;
}

// The arguments are overwritten only on a match; with result 3 they keep their values.
int MapToChipDatabase(unsigned* device, unsigned* codeSet, unsigned* function) {
  for (int p = 0; p < irdb::kChipPairCount; ++p) {
    if (irdb::kChipDevicePairs[p].deviceId != *device) continue;
    for (const auto& row : irdb::kChipFunctionRows) {
      // Column 0 is the chip's function and column 1 + p belongs to pair p, so pair 2 is compared
      // with row[3].
      if (row[1 + p] != *function) continue;
      *device = irdb::kChipDevicePairs[p].chipDeviceType;
      *codeSet = (*codeSet + irdb::kChipCodeSetOffset) & 0xFFFF;
      *function = row[0];
      return 0;
    }
    return 3;
  }
  return 3;
}

int SendDbCodeFromTable(unsigned device, unsigned codeSet, unsigned function, unsigned repeat) {
  auto* buffer = static_cast<std::uint8_t*>(MemAlloc(kCodeBufferSize));
  if (buffer == nullptr) return 3;
  int result = 3;
  int length = 0;
  // The chip database is tried only when the table lacks the set. A known set without a command
  // for this function returns 3 at once.
  if (FindBuiltInCode(device, codeSet, function, buffer, &length) == 0) {
    if (length != 0) {
      SysIrSendCode(buffer, length, repeat);
      result = 0;
    }
  } else if (MapToChipDatabase(&device, &codeSet, &function) == 0) {
    SysIrSendDbCode(device, codeSet, function, repeat);
    result = 0;
  }
  MemFree(buffer);
  return result;
}

}  // namespace tw4800::firmware
