// Stand-in for the image reader while it is not part of the build: loads the image file,
// checks its root record and gives the settings record to the settings.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/cf_link.h"
#include "firmware/settings.h"
#include "tw4800/cf_format.h"
#include "tw4800/edition.h"

using tw4800::cf::CfRootRecord;
using tw4800::cf::CfSettingsRecord;

namespace tw4800::firmware {

namespace {

// 1 MiB, 1048576 bytes. A file of exactly this size is still accepted.
constexpr std::size_t kFlashSize = 1 << 20;
std::vector<std::uint8_t> gImage;
bool gValid = false;

// Little-endian: the bytes 78 56 34 12 give 0x12345678. The casts come before the shifts, because
// a top byte of 0x80 or more would not fit a signed int.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Trims blanks and takes a quoted path up to its closing quote, or to the end if there is none.
// Without quotes the whole line is the path, inner blanks included.
std::string pathOf(const char* commandLine) {
  std::string s = commandLine ? commandLine : "";
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  s = s.substr(first, last - first + 1);
  if (s.size() >= 2 && s.front() == '"') {
    const auto close = s.find('"', 1);
    s = s.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return s;
}

}  // namespace

// Returns 0 on success and 1 on any failure. The old image is dropped first, so a failed load
// leaves none.
int FwCfLoad(const char* commandLine) {
  gImage.clear();
  gValid = false;
  const std::string path = pathOf(commandLine);
  if (path.empty()) return 1;
  std::ifstream f(path, std::ios::binary);
  if (!f) return 1;
  std::vector<std::uint8_t> bytes;
  char buf[4096];
  // The last, short read fails but still delivers bytes: 5000 bytes arrive as 4096 and then 904,
  // and the next read gives 0 and ends the loop.
  while (f.read(buf, sizeof buf) || f.gcount() > 0) {
    bytes.insert(bytes.end(), buf, buf + f.gcount());
    if (bytes.size() > kFlashSize) return 1;
  }
  if (bytes.size() < CfRootRecord::kSize) return 1;
  if (!cf::versionAccepted(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)))) return 1;
  if (le32(bytes.data() + CfRootRecord::kEdition) != kEditionTW4800) return 1;
  gImage = std::move(bytes);
  gValid = true;
  return 0;
}

void FwCfUnload() {
  gImage.clear();
  gValid = false;
}

void FwFlashInit() {}
void FwFlashFree() { FwCfUnload(); }
void FwRegisterSystemImage() {}

bool SettingsReadImageRecord(std::uint8_t* out) {
  if (!gValid) return false;
  const std::uint32_t at = le32(gImage.data() + CfRootRecord::kSettings);
  // Checking `at` against the size first keeps the unsigned subtraction from wrapping: with 100
  // bytes and an offset of 200 it would give a huge number.
  if (at == 0 || at > gImage.size() || gImage.size() - at < CfSettingsRecord::kSize) return false;
  std::memcpy(out, gImage.data() + at, CfSettingsRecord::kSize);
  return true;
}

}  // namespace tw4800::firmware
