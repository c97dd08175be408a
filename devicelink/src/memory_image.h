// CMemoryImage: a sparse image over the 32-bit target address space, filled from raw, Intel HEX
// and S-record files and from the target's read replies, saved as a raw address range.
#pragma once

#include <cstdint>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tw4800::devicelink {

using ErrorText = std::optional<std::string>;

class CMemoryImage {
 public:
  struct Block {
    std::uint32_t start = 0;
    std::vector<std::uint8_t> data;
    std::uint64_t end() const { return std::uint64_t{start} + data.size(); }
  };

  // Adds data; refused whole (with "Multiple definitions for same address !") when it overlaps
  // bytes already in the image, or when it runs past the end of the address space.
  ErrorText Add(std::uint64_t address, std::size_t count, const std::uint8_t* data);
  ErrorText AddLocked(std::uint64_t address, std::size_t count, const std::uint8_t* data);
  void Clear();
  std::size_t GetTotalBytes() const;
  std::size_t GetBlockCount() const;
  // Copies up to `max` contiguous bytes at or after `cursor` into `out`; a cursor in a gap
  // moves to the next block's start. 0 when no data lies at or after the cursor.
  std::size_t GetNextData(std::uint64_t& cursor, std::uint8_t* out, std::size_t max) const;
  // The bytes of [address, address + count), `fill` where the image has none.
  void CopyRange(std::uint8_t* buffer, std::uint64_t address, std::size_t count,
                 std::uint8_t fill) const;
  // The lowest and the end of the highest address with data (0, 0 when empty).
  std::uint64_t LowestAddress() const;
  std::uint64_t EndAddress() const;
  // A copy of the blocks, in address order.
  std::vector<Block> Blocks() const;

  // Raw bytes at consecutive addresses from `base`, read in chunks of 256 bytes.
  ErrorText LoadBinary(std::istream& in, std::uint64_t base);
  // Intel HEX or Motorola S-record text; replaces the image. Errors read
  // "Error in line %d: %s"; the image is empty after an error.
  ErrorText LoadTextFile(std::istream& in);
  // The bytes start..end inclusive, 0xFF in the gaps, appended to `out`.
  void SaveBinaryRange(std::string& out, std::uint32_t start, std::uint32_t end) const;

 private:
  ErrorText addUnlocked(std::uint64_t address, std::size_t count, const std::uint8_t* data);
  mutable std::mutex mu_;
  std::vector<Block> blocks_;  // sorted, never overlapping, never touching
};

}  // namespace tw4800::devicelink
