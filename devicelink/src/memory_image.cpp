/*
 * Stores target bytes as sorted, separate blocks and converts between them and raw, Intel HEX or
 * S-record data. The loaders cut their input into chunks or records and pass each to AddLocked,
 * which joins it to its neighbours or refuses an overlap. The lookups rely on that order and use a
 * binary search for the first block ending after an address. One mutex guards the blocks, but it
 * is held per call or per chunk, so another thread can see a load or save half done.
 */
#include "memory_image.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tw4800::devicelink {
namespace {

constexpr char kOverlap[] = "Multiple definitions for same address !";
constexpr char kOutOfRange[] = "Address out of range";
constexpr char kReadError[] = "Can not read file";
// One past the last 32-bit address. It needs 64 bits, as do block ends, because a block may reach
// exactly this value.
constexpr std::uint64_t kSpaceEnd = std::uint64_t{1} << 32;

}  // namespace

ErrorText CMemoryImage::Add(std::uint64_t address, std::size_t count, const std::uint8_t* data) {
  return AddLocked(address, count, data);
}

// The mutex is not recursive, so code that already holds it must call addUnlocked instead.
ErrorText CMemoryImage::AddLocked(std::uint64_t address, std::size_t count,
                                  const std::uint8_t* data) {
  std::lock_guard lock(mu_);
  return addUnlocked(address, count, data);
}

ErrorText CMemoryImage::addUnlocked(std::uint64_t address, std::size_t count,
                                    const std::uint8_t* data) {
  if (count == 0) return std::nullopt;
  const std::uint64_t end = address + count;
  if (address >= kSpaceEnd || end > kSpaceEnd) return kOutOfRange;
  // First block that ends after the address.
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), address,
                             [](std::uint64_t a, const Block& b) { return a < b.end(); });
  // With a block at 0x100 to 0x10F, adding one byte at 0x10F finds that block and is refused,
  // while adding at 0x110 skips it, since its end is 0x110, and goes on to the append case.
  if (it != blocks_.end() && it->start < end) return kOverlap;
  // `it` is now the first block after the data; the one before may end exactly at it.
  if (it != blocks_.begin() && std::prev(it)->end() == address) {
    // Touching data is merged to keep the blocks separated by real gaps. If 16 bytes at 0x110 fill
    // the hole between blocks 0x100 to 0x10F and 0x120 to 0x12F, the second is appended and
    // erased, leaving one block 0x100 to 0x12F.
    auto prev = std::prev(it);
    prev->data.insert(prev->data.end(), data, data + count);
    if (it != blocks_.end() && it->start == end) {
      prev->data.insert(prev->data.end(), it->data.begin(), it->data.end());
      blocks_.erase(it);
    }
    return std::nullopt;
  }
  // Data that ends where the next block starts is put in front of it, and the start moves down
  // with it.
  if (it != blocks_.end() && it->start == end) {
    it->data.insert(it->data.begin(), data, data + count);
    it->start = static_cast<std::uint32_t>(address);
    return std::nullopt;
  }
  Block b;
  b.start = static_cast<std::uint32_t>(address);
  // Files usually deliver consecutive small records, so the spare room lets the first appends
  // avoid a reallocation.
  b.data.reserve(std::max<std::size_t>(count, 256));
  b.data.assign(data, data + count);
  blocks_.insert(it, std::move(b));
  return std::nullopt;
}

void CMemoryImage::Clear() {
  std::lock_guard lock(mu_);
  blocks_.clear();
}

std::size_t CMemoryImage::GetTotalBytes() const {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  for (const auto& b : blocks_) n += b.data.size();
  return n;
}

std::size_t CMemoryImage::GetBlockCount() const {
  std::lock_guard lock(mu_);
  return blocks_.size();
}

// The cursor is moved over a gap but not past the bytes copied, so the caller must add the
// returned count before the next call. A call stops at the end of a block even when `max` would
// allow more.
std::size_t CMemoryImage::GetNextData(std::uint64_t& cursor, std::uint8_t* out,
                                      std::size_t max) const {
  std::lock_guard lock(mu_);
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), cursor,
                             [](std::uint64_t a, const Block& b) { return a < b.end(); });
  if (it == blocks_.end()) return 0;
  if (cursor < it->start) cursor = it->start;
  const std::size_t offset = static_cast<std::size_t>(cursor - it->start);
  const std::size_t n = std::min(max, it->data.size() - offset);
  std::memcpy(out, it->data.data() + offset, n);
  return n;
}

void CMemoryImage::CopyRange(std::uint8_t* buffer, std::uint64_t address, std::size_t count,
                             std::uint8_t fill) const {
  std::lock_guard lock(mu_);
  std::memset(buffer, fill, count);
  const std::uint64_t end = address + count;
  auto it = std::upper_bound(blocks_.begin(), blocks_.end(), address,
                             [](std::uint64_t a, const Block& b) { return a < b.end(); });
  for (; it != blocks_.end() && it->start < end; ++it) {
    // Only the shared part is copied. For a block 0x10 to 0x13 and a range of 6 bytes from 0x12,
    // from is 0x12 and to is 0x14: two bytes go to buffer offset 0, taken from block offset 2, and
    // the other four keep the fill value.
    const std::uint64_t from = std::max<std::uint64_t>(address, it->start);
    const std::uint64_t to = std::min(end, it->end());
    std::memcpy(buffer + (from - address), it->data.data() + (from - it->start), to - from);
  }
}

std::uint64_t CMemoryImage::LowestAddress() const {
  std::lock_guard lock(mu_);
  return blocks_.empty() ? 0 : blocks_.front().start;
}

std::uint64_t CMemoryImage::EndAddress() const {
  std::lock_guard lock(mu_);
  return blocks_.empty() ? 0 : blocks_.back().end();
}

std::vector<CMemoryImage::Block> CMemoryImage::Blocks() const {
  std::lock_guard lock(mu_);
  return blocks_;
}

// Adds to what the image already holds. Chunks stored before an error stay in it, so the caller
// has to clear the image.
ErrorText CMemoryImage::LoadBinary(std::istream& in, std::uint64_t base) {
  std::uint8_t chunk[256];
  std::uint64_t offset = 0;
  for (;;) {
    in.read(reinterpret_cast<char*>(chunk), sizeof chunk);
    // The last read may be short and still deliver bytes: 600 bytes arrive as 256, 256 and 88, and
    // the next read gives 0 and ends the loop.
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n == 0) break;
    // Unlike a silent skip, an overlap is reported: the bytes would otherwise never reach
    // the target while the load looked whole.
    if (auto e = AddLocked(base + offset, n, chunk)) return e;
    offset += n;
  }
  // A read that failed is no end of the file: the bytes after it would never be programmed.
  if (in.bad()) return kReadError;
  return std::nullopt;
}

void CMemoryImage::SaveBinaryRange(std::string& out, std::uint32_t start,
                                   std::uint32_t end) const {
  if (end < start) return;
  // Counted in 64 bits because the whole space, 0 to 0xFFFFFFFF, holds 2^32 bytes, which would
  // wrap to 0 in 32 bits.
  std::uint64_t left = std::uint64_t{end} - start + 1;
  std::uint64_t at = start;
  std::uint8_t chunk[256];
  while (left > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof chunk));
    CopyRange(chunk, at, n, 0xFF);
    out.append(reinterpret_cast<const char*>(chunk), n);
    at += n;
    left -= n;
  }
}

// ---- Intel HEX and S-record text ----

namespace {

constexpr std::size_t kWindow = 60000;
// Must exceed the longest record, since the window is refilled only between records. An Intel HEX
// record with 255 data bytes takes 1 + 2 * 260 = 521 characters plus its line end.
constexpr std::size_t kRefillBelow = 1000;

class TextReader {
 public:
  explicit TextReader(std::istream& in) : in_(in), buf_(new char[kWindow + 1]) { fill(); }

  // Keeps at least kRefillBelow unread bytes in the window while the file has more.
  void fill() {
    if (end_ - pos_ >= kRefillBelow || eof_) return;
    // Unread bytes move to the front so the rest of the window can be filled behind them; the
    // regions may overlap, hence memmove.
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < kWindow && !eof_) {
      in_.read(buf_.get() + end_, static_cast<std::streamsize>(kWindow - end_));
      const auto n = static_cast<std::size_t>(in_.gcount());
      // Only a read that delivers nothing counts as the end, because a short read can still bring
      // the last bytes.
      if (n == 0) eof_ = true;
      end_ += n;
    }
    buf_[end_] = 0;
  }

  bool atEnd() const { return pos_ >= end_; }
  // The next character; 0 past the end of the data.
  int peek() const { return pos_ < end_ ? static_cast<unsigned char>(buf_[pos_]) : 0; }
  // The 0 past the end is neither a hex digit nor a line end, so a record cut off by the end of
  // the file fails in readByte instead of reading beyond the window.
  int get() { return pos_ < end_ ? static_cast<unsigned char>(buf_[pos_++]) : 0; }

 private:
  std::istream& in_;
  std::unique_ptr<char[]> buf_;
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

constexpr char kHexDigit[] = "Expected Hex character : 0..9, A..F";
constexpr char kUnexpected[] = "Unexpected character";
constexpr char kChecksum[] = "CheckSum error !";
constexpr char kTooShort[] = "Byte count too small for the address";

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one byte of two hex digits.
bool readByte(TextReader& r, std::uint8_t& out) {
  const int hi = hexValue(r.get());
  if (hi < 0) return false;
  const int lo = hexValue(r.get());
  if (lo < 0) return false;
  out = static_cast<std::uint8_t>(hi * 16 + lo);
  return true;
}

struct Record {
  std::uint8_t bytes[256];
  int count = 0;
};

// `extended` is the base address set by earlier type 02 or 04 records. It lives in the caller,
// because it applies to the data records that follow.
ErrorText readIntelHexRecord(TextReader& r, CMemoryImage& image, std::uint64_t& extended) {
  if (r.get() != ':') return kUnexpected;
  std::uint8_t n = 0, ah = 0, al = 0, type = 0, sum = 0;
  if (!readByte(r, n) || !readByte(r, ah) || !readByte(r, al) || !readByte(r, type))
    return kHexDigit;
  std::uint8_t data[255];
  for (int i = 0; i < n; ++i)
    if (!readByte(r, data[i])) return kHexDigit;
  std::uint8_t check = 0;
  if (!readByte(r, check)) return kHexDigit;
  // All bytes including the checksum must add up to 0 modulo 256: for :0300300002337A1E the bytes
  // before the checksum give 0xE2, and 0xE2 + 0x1E = 0x100, which leaves 0.
  sum = static_cast<std::uint8_t>(n + ah + al + type + check);
  for (int i = 0; i < n; ++i) sum = static_cast<std::uint8_t>(sum + data[i]);
  if (sum != 0) return kChecksum;
  const std::uint64_t address = (std::uint64_t{ah} << 8) | al;
  switch (type) {
    case 0x00:
      if (extended + address + n > kSpaceEnd) return kOutOfRange;
      return image.AddLocked(extended + address, n, data);
    case 0x02:
      if (n < 2) return kTooShort;
      // A segment value counts in units of 16 bytes: data 12 34 gives 0x1234 << 4 = 0x12340.
      extended = ((std::uint64_t{data[0]} << 8) | data[1]) << 4;
      return std::nullopt;
    case 0x04:
      if (n < 2) return kTooShort;
      // The two bytes are the upper half of a 32-bit address: data 00 F0 gives the base 0xF00000.
      extended = (std::uint64_t{data[0]} << 24) | (std::uint64_t{data[1]} << 16);
      return std::nullopt;
    default:
      return std::nullopt;  // end of file, start addresses: ignored
  }
}

ErrorText readSRecord(TextReader& r, CMemoryImage& image) {
  if (r.get() != 'S') return kUnexpected;
  const int type = r.get();
  // Rejects control characters and the 0 that get returns at the end of the data.
  if (type < 32) return kUnexpected;
  std::uint8_t n = 0;
  if (!readByte(r, n)) return kHexDigit;
  std::uint8_t bytes[255];
  unsigned sum = n;
  for (int i = 0; i < n; ++i) {
    if (!readByte(r, bytes[i])) return kHexDigit;
    sum += bytes[i];
  }
  // Here the sum of the count, address, data and checksum must end in 0xFF: count 03, address 00
  // 00 and checksum FC give exactly 0xFF.
  if ((sum & 0xFF) != 0xFF) return kChecksum;
  int addressBytes = 0;
  switch (type) {
    case '1': addressBytes = 2; break;
    case '2': addressBytes = 3; break;
    case '3': addressBytes = 4; break;
    default: return std::nullopt;  // headers, counts, start addresses: ignored
  }
  // The count covers address, data and checksum, so an S2 record with count 6 holds 3 address
  // bytes, 2 data bytes and the checksum. Without this test, a smaller count would make the data
  // length negative.
  if (n < addressBytes + 1) return kTooShort;
  std::uint64_t address = 0;
  for (int i = 0; i < addressBytes; ++i) address = (address << 8) | bytes[i];
  const int count = n - addressBytes - 1;
  if (address + static_cast<std::uint64_t>(count) > kSpaceEnd) return kOutOfRange;
  return image.AddLocked(address, static_cast<std::size_t>(count), bytes + addressBytes);
}

bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

}  // namespace

// The first character fixes the format for the whole file, so a record of the other kind later on
// is an error. An empty file starts with neither mark and is refused as unidentified. The mutex
// must not be held here, since Clear and AddLocked take it.
ErrorText CMemoryImage::LoadTextFile(std::istream& in) {
  Clear();
  int lines = 0;
  ErrorText error;
  TextReader r(in);
  char kind = 0;
  std::uint64_t extended = 0;
  for (;;) {
    r.fill();
    // Tested before the end of the data, because a failed read also leaves no more bytes and would
    // pass for a shorter, complete file.
    if (in.bad()) {
      error = kReadError;
      break;
    }
    if (kind == 0) {
      const int c = r.peek();
      if (c == ':') {
        kind = ':';
      } else if (c == 'S') {
        kind = 'S';
      } else {
        error = "Can not identify file type";
        break;
      }
    }
    if (r.atEnd() || r.peek() == 0x1A) break;
    error = kind == ':' ? readIntelHexRecord(r, *this, extended) : readSRecord(r, *this);
    if (error) break;
    // The last record may lack a line end. The character 0x1A, the old DOS end-of-file mark, also
    // ends the text.
    if (r.atEnd() || r.peek() == 0x1A) break;
    if (!isLineEnd(r.get())) {
      error = "Expected CR or LF";
      break;
    }
    ++lines;
    if (!isLineEnd(r.get())) {
      error = "Expected CR or LF";
      break;
    }
  }
  if (!error) return std::nullopt;
  Clear();
  if (error->size() < 80) return "Error in line " + std::to_string(lines + 1) + ": " + *error;
  return error;
}

}  // namespace tw4800::devicelink
