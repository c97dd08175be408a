// Shared state and checked reads of the image reader and the append area.
#pragma once

#include <cstdint>

#include "tw4800/cf_format.h"
#include "tw4800/cfaccess.h"

namespace tw4800::cfaccess {

extern bool gValid;

// True when the cache's size limit is not 0.
bool cacheEnabled();
// Forgets the append area: nothing is appended or looked up until it is opened again.
void ResetAppendArea();

// Raw reads of the flash or the system image, without the valid-flag rule; 0 outside.
inline std::uint8_t rawU8(std::uint64_t address) {
  if (address > 0xFFFFFFFFu) return 0;
  const std::uint8_t* p = FlashSpan(static_cast<std::uint32_t>(address), 1);
  return p != nullptr ? p[0] : 0;
}
inline std::uint16_t rawU16(std::uint64_t address) {
  if (address > 0xFFFFFFFFu) return 0;
  const std::uint8_t* p = FlashSpan(static_cast<std::uint32_t>(address), 2);
  return p != nullptr ? cf::readU16(p, 0) : 0;
}
inline std::uint32_t rawU32(std::uint64_t address) {
  if (address > 0xFFFFFFFFu) return 0;
  const std::uint8_t* p = FlashSpan(static_cast<std::uint32_t>(address), 4);
  return p != nullptr ? cf::readU32(p, 0) : 0;
}

// A record address an access may read: not none, and in the flash only while the image is valid.
inline bool visible(CfAddress address) { return address != 0 && (address >= kFlashSystemBase || gValid); }

// Field reads of a visible record; 0 when the record is not visible or the field lies outside.
inline std::uint8_t u8(CfAddress record, std::size_t offset) {
  return visible(record) ? rawU8(std::uint64_t{record} + offset) : 0;
}
inline std::uint16_t u16(CfAddress record, std::size_t offset) {
  return visible(record) ? rawU16(std::uint64_t{record} + offset) : 0;
}
inline std::uint32_t u32(CfAddress record, std::size_t offset) {
  return visible(record) ? rawU32(std::uint64_t{record} + offset) : 0;
}

// Object type of a visible record (byte 1 & 0xFC), 0 for none.
inline std::uint8_t typeOf(CfAddress record) {
  return visible(record) && FlashSpan(record, 2) != nullptr ? static_cast<std::uint8_t>(u8(record, 1) & 0xFC) : 0;
}
inline bool isType(CfAddress record, cf::ObjectType t) { return typeOf(record) == static_cast<std::uint8_t>(t); }

}  // namespace tw4800::cfaccess
