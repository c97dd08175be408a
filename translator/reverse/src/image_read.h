// Checked field reads of the loaded image for the reverse direction: 0 outside the image.
#pragma once

#include <cstdint>
#include <string>

#include "tw4800/cf_format.h"
#include "tw4800/cfaccess.h"

namespace tw4800::reverse {

inline std::uint8_t rd8(CfAddress record, std::size_t offset) {
  const std::uint64_t a = std::uint64_t{record} + offset;
  if (a == 0 || a > 0xFFFFFFFFu) return 0;
  return CfReadU8(static_cast<CfAddress>(a));
}
inline std::uint16_t rd16(CfAddress record, std::size_t offset) {
  const std::uint64_t a = std::uint64_t{record} + offset;
  if (a == 0 || a > 0xFFFFFFFFu) return 0;
  return CfReadU16(static_cast<CfAddress>(a));
}
inline std::uint32_t rd32(CfAddress record, std::size_t offset) {
  const std::uint64_t a = std::uint64_t{record} + offset;
  if (a == 0 || a > 0xFFFFFFFFu) return 0;
  return CfReadU32(static_cast<CfAddress>(a));
}
// True when `length` bytes of the record lie inside the image's space.
inline bool readable(CfAddress record, std::size_t length) { return CfBytes(record, length) != nullptr; }

// Fields of the root record at address 0 (the loaded image is valid).
inline std::uint8_t root8(std::size_t offset) {
  const std::uint8_t* p = FlashSpan(0, cf::CfRootRecord::kSize);
  return p != nullptr ? p[offset] : 0;
}
inline std::uint32_t root32(std::size_t offset) {
  const std::uint8_t* p = FlashSpan(0, cf::CfRootRecord::kSize);
  return p != nullptr ? cf::readU32(p, offset) : 0;
}

inline std::uint8_t objectTypeOf(CfAddress a) { return static_cast<std::uint8_t>(CfObjectType(a)); }
inline bool hasType(CfAddress a, cf::ObjectType t) { return objectTypeOf(a) == static_cast<std::uint8_t>(t); }
inline bool isButton(CfAddress a) { return hasType(a, cf::ObjectType::Button) || hasType(a, cf::ObjectType::ButtonNoPressed); }

}  // namespace tw4800::reverse
