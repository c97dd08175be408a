// The simulated flash: the remote's 1 MB "AMD800" NOR flash (top boot block, 19 sectors of
// unequal size) as a RAM buffer. CF addresses below 0x800000 lie in it; from 0x800000 they lie
// in the built-in system image, which is constant and read-only.
//
// Every call checks its range: an address or length outside the flash is refused (nullptr or
// a non-zero result), never read or written past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

// Device descriptor.
inline constexpr char kFlashDeviceName[10] = "AMD800";
inline constexpr std::uint8_t kFlashDeviceFlag = 1;
inline constexpr std::uint8_t kFlashSectorCount = 19;
inline constexpr std::uint8_t kFlashBusWidth = 2;  // bytes per flash word
inline constexpr std::uint32_t kFlashSize = 0x100000;
// First CF address of the built-in system image.
inline constexpr std::uint32_t kFlashSystemBase = 0x800000;
inline constexpr std::uint8_t kFlashNoSector = 0xFF;

// Takes a fresh buffer of kFlashSize bytes, all 0xFF (an existing one is freed first).
// Returns 0, or 1 when the memory cannot be had; there is then no buffer.
int FlashInit();
// Gives the buffer back (its memory is kept for the next FlashInit); afterwards there is none.
void FlashFree();
bool FlashHasBuffer();

// Place of a CF address: below 0x800000 in the flash buffer, from 0x800000 in the system image
// (address - 0x800000). nullptr outside both, or without a buffer.
std::uint8_t* FlashPointer(std::uint32_t address);
// Place of `length` bytes from `address`, all inside one space; nullptr otherwise.
const std::uint8_t* FlashSpan(std::uint32_t address, std::size_t length);
// CF address of a place in the flash buffer (its offset), or 0 for any other place.
std::uint32_t FlashAddress(const void* place);

// Changes with every change of the buffer or its bytes (FlashInit, FlashFree, erase, write, an
// image file read; not a write through FlashPointer), so that state derived from the flash can
// tell when it is out of date.
std::uint64_t FlashGeneration();

// Sector table: start(i) for i below 19, else 0; end = start(i + 1) - 2, the sector's last
// 16-bit word, else 0; the sector holding an address, or kFlashNoSector.
std::uint32_t FlashSectorStart(unsigned i);
std::uint32_t FlashSectorEnd(unsigned i);
std::uint8_t FlashSectorOf(std::uint32_t address);

// Fills the sector with 0xFF and waits 200 ms (OS_Delay). A sector index not below 19 erases
// nothing. Returns 0, or 1 without a buffer.
int FlashEraseSector(unsigned i);
// Erases first to last (both included) in order; the first failure's code, else 0.
int FlashEraseSectors(std::uint8_t first, std::uint8_t last);
// Copies `length` (at most 65,535) bytes into the flash unchanged. Returns 0, or 1 (nothing
// written) when the range leaves the flash, the length is too large or there is no buffer.
int FlashWrite(std::uint32_t address, const void* source, std::size_t length);
// The sector self-test: always good (1) in the simulator.
int FlashCheckSector(unsigned i);

// Copies an image file into the flash from `address`. A path that begins with a double quote
// is taken between its first and last character. Returns the CF address after the last byte
// read, or 0 when the file cannot be opened, cannot be read, or is larger than the flash from
// `address` (the flash is then erased again, so no part of a refused file stays).
std::uint32_t FlashReadImageFile(const char* path, std::uint32_t address);

// The built-in system image seen from kFlashSystemBase (constant data owned by the caller,
// valid while it is set). nullptr or size 0: none; every address from 0x800000 reads as none.
void CfSetSystemImage(const unsigned char* data, unsigned long size);

namespace tw4800::flash_testing {
// Makes the next buffer allocations fail (true) or succeed again (false).
void failAllocations(bool fail);
}  // namespace tw4800::flash_testing
