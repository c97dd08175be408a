// Edition identifiers shared by the editor, the translator, the serial link and the firmware.
//
// The remote reports its edition in decimal after "OEM " in its boot-loader version text; the
// XML configuration carries it as four hexadecimal digits ("oemid") and the CF image as the
// 32-bit word at root +2.
#pragma once

#include <cstdint>

namespace tw4800 {

inline constexpr std::uint16_t kEditionTW4800 = 48001;
inline constexpr std::uint16_t kEditionLXA720 = 47201;

// The same numbers as the five-digit texts the editor compares with the device's answer.
inline constexpr const char kEditionTW4800Text[] = "48001";
inline constexpr const char kEditionLXA720Text[] = "47201";

}  // namespace tw4800
