// The simulated flash: a RAM buffer standing in for the remote's 1 MB NOR flash.
#include "tw4800/flash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sanitizer/asan_interface.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "tw4800/cf_kernel.h"

namespace {

constexpr std::array<std::uint32_t, kFlashSectorCount + 1> kSectorStarts = {
    0x00000, 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x70000, 0x80000, 0x90000,
    0xA0000, 0xB0000, 0xC0000, 0xD0000, 0xE0000, 0xF0000, 0xF8000, 0xFA000, 0xFC000, 0x100000};
static_assert(kSectorStarts.back() == kFlashSize);

constexpr int kEraseDelayMs = 200;
constexpr std::size_t kMaxWrite = 65535;

std::uint8_t* gBuffer = nullptr;
// The memory of the last FlashFree, taken again by the next FlashInit: a fresh megabyte at
// every image load costs more than the load. Under AddressSanitizer it is poisoned while kept,
// so a pointer into a freed buffer is still reported.
std::uint8_t* gKept = nullptr;
const unsigned char* gSystem = nullptr;
std::size_t gSystemSize = 0;
bool gFailAllocations = false;
std::uint64_t gGeneration = 0;

}  // namespace

namespace tw4800::flash_testing {
void failAllocations(bool fail) { gFailAllocations = fail; }
}  // namespace tw4800::flash_testing

int FlashInit() {
  FlashFree();
  ++gGeneration;
  if (gFailAllocations) return 1;
  if (gKept != nullptr) {
    ASAN_UNPOISON_MEMORY_REGION(gKept, kFlashSize);
    gBuffer = std::exchange(gKept, nullptr);
  } else {
    gBuffer = new (std::nothrow) std::uint8_t[kFlashSize];
    if (gBuffer == nullptr) return 1;
  }
  std::memset(gBuffer, 0xFF, kFlashSize);
  return 0;
}

void FlashFree() {
  ++gGeneration;
  if (gBuffer == nullptr) return;
  ASAN_POISON_MEMORY_REGION(gBuffer, kFlashSize);
  gKept = std::exchange(gBuffer, nullptr);
}

bool FlashHasBuffer() { return gBuffer != nullptr; }

std::uint64_t FlashGeneration() { return gGeneration; }

void CfSetSystemImage(const unsigned char* data, unsigned long size) {
  gSystem = size != 0 ? data : nullptr;
  gSystemSize = gSystem != nullptr ? size : 0;
}

const std::uint8_t* FlashSpan(std::uint32_t address, std::size_t length) {
  if (address < kFlashSystemBase) {
    if (gBuffer == nullptr || address > kFlashSize || length > kFlashSize - address) return nullptr;
    return gBuffer + address;
  }
  const std::size_t offset = address - kFlashSystemBase;
  if (gSystem == nullptr || offset > gSystemSize || length > gSystemSize - offset) return nullptr;
  return gSystem + offset;
}

std::uint8_t* FlashPointer(std::uint32_t address) {
  // A place is a readable byte: one byte must lie inside the space.
  return const_cast<std::uint8_t*>(FlashSpan(address, 1));
}

std::uint32_t FlashAddress(const void* place) {
  const auto* p = static_cast<const std::uint8_t*>(place);
  if (gBuffer == nullptr || p < gBuffer || p >= gBuffer + kFlashSize) return 0;
  return static_cast<std::uint32_t>(p - gBuffer);
}

std::uint32_t FlashSectorStart(unsigned i) { return i < kFlashSectorCount ? kSectorStarts[i] : 0; }

std::uint32_t FlashSectorEnd(unsigned i) { return i < kFlashSectorCount ? kSectorStarts[i + 1] - 2 : 0; }

std::uint8_t FlashSectorOf(std::uint32_t address) {
  for (unsigned i = 0; i < kFlashSectorCount; ++i)
    if (address >= kSectorStarts[i] && address < kSectorStarts[i + 1]) return static_cast<std::uint8_t>(i);
  return kFlashNoSector;
}

int FlashEraseSector(unsigned i) {
  if (gBuffer == nullptr) return 1;
  if (i >= kFlashSectorCount) return 0;
  ++gGeneration;
  std::memset(gBuffer + kSectorStarts[i], 0xFF, kSectorStarts[i + 1] - kSectorStarts[i]);
  OS_Delay(kEraseDelayMs);
  return 0;
}

int FlashEraseSectors(std::uint8_t first, std::uint8_t last) {
  for (unsigned i = first; i <= last; ++i) {
    if (const int rc = FlashEraseSector(i); rc != 0) return rc;
  }
  return 0;
}

int FlashWrite(std::uint32_t address, const void* source, std::size_t length) {
  if (gBuffer == nullptr || length > kMaxWrite || address >= kFlashSystemBase || address > kFlashSize ||
      length > kFlashSize - address || (length != 0 && source == nullptr))
    return 1;
  if (length != 0) std::memmove(gBuffer + address, source, length);
  ++gGeneration;
  return 0;
}

int FlashCheckSector(unsigned /*i*/) { return 1; }

std::uint32_t FlashReadImageFile(const char* path, std::uint32_t address) {
  if (path == nullptr || gBuffer == nullptr || address >= kFlashSize) return 0;
  std::string name = path;
  if (!name.empty() && name.front() == '"') name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
  if (name.empty()) return 0;

  // Only a regular file is read: a FIFO or a device could block the caller for ever. The
  // open itself does not wait (O_NONBLOCK), and the type is checked on what was opened.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    ::close(fd);
    return 0;
  }
  std::uint8_t* dest = gBuffer + address;
  const std::size_t room = kFlashSize - address;
  std::size_t total = 0;
  bool tooLarge = false;
  bool failed = false;
  while (total < room) {
    const std::size_t want = room - total < 100 ? room - total : 100;
    const std::size_t got = std::fread(dest + total, 1, want, f);
    total += got;
    if (got < want) {
      failed = std::ferror(f) != 0;
      break;
    }
  }
  if (total == room && std::fgetc(f) != EOF) tooLarge = true;
  std::fclose(f);
  ++gGeneration;
  if (tooLarge || failed) {
    // Leave no part of a refused file in the flash.
    std::memset(dest, 0xFF, total);
    return 0;
  }
  return address + static_cast<std::uint32_t>(total);
}
