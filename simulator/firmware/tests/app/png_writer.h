// Writes a frame of device greys (0-3) as an 8-bit grey PNG, each pixel `scale` x `scale`.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fwapp {

// Builds a whole PNG in memory and writes it out in one go. The levels are enlarged into rows led
// by a filter byte, deflated, and wrapped in the IHDR, IDAT and IEND chunks. `levels` must hold
// width * height entries, row by row. The result is false when compression or the write fails.
inline bool writeGreyPng(const std::string& path, const std::vector<std::uint8_t>& levels, int width, int height,
                         int scale = 2) {
  static constexpr std::uint8_t kGrey[4] = {0x00, 0x55, 0xAA, 0xFF};
  const int w = width * scale, h = height * scale;
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(h) * (w + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    // With width 100 and scale 2, output pixel (5, 3) reads level 1 * 100 + 2 = 102. The mask
    // keeps the index inside kGrey.
    for (int x = 0; x < w; ++x) raw.push_back(kGrey[levels[(y / scale) * width + x / scale] & 3]);
  }
  // zlen goes in as the worst-case capacity and comes back as the real length, hence the later
  // resize.
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  z.resize(zlen);
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto be32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // The length counts the data alone, while the CRC covers type and data.
  const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    be32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  std::vector<std::uint8_t> ihdr;
  be32(ihdr, static_cast<std::uint32_t>(w));
  be32(ihdr, static_cast<std::uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // 8-bit grey
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

}  // namespace fwapp
