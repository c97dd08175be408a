/*
 * Saves pictures as numbered 4-bit grey BMP files. A widget's grab or a given picture is reduced
 * to four grey levels and encoded completely in memory; the bytes then go to a temporary file in
 * the target folder, which is renamed to the first free number. The counter is set from the
 * folder's contents while it is negative and carries over between saves.
 */
#include "screenshot.h"

#include <QWidget>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "tw4800/paths.h"

namespace tw4800::shell {

namespace fs = std::filesystem;

namespace {

// BMP fields are little-endian, so the bytes are split by hand whatever the host's order: 0x1234
// becomes 34 12.
void put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& s, unsigned v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

std::string nameOf(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "screenshot%03d.bmp", n);
  return name;
}

// The number of a name "screenshotNNN.bmp", or -1.
int numberOf(const std::string& name) {
  static constexpr std::string_view prefix = "screenshot", suffix = ".bmp";
  // The exact length, 10 + 3 + 4 = 17, is tested first, which keeps the later positions in range.
  // "screenshot007.bmp" gives 7, "screenshot12.bmp" gives -1.
  if (name.size() != prefix.size() + 3 + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(prefix.size() + 3, suffix.size(), suffix) != 0)
    return -1;
  int n = 0;
  for (size_t i = prefix.size(); i < prefix.size() + 3; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// One past the highest number in the folder, 1 when there is none.
int firstNumber(const fs::path& folder) {
  int highest = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    highest = std::max(highest, numberOf(it->path().filename().string()));
  // The name has three digits, so 999 is followed by 0; Save skips numbers already taken.
  return (highest + 1) % 1000;
}

}  // namespace

int GreyLevelOfColor(QRgb colour) {
  // The weights add up to 1, so a grey keeps its own value: 0x55 gives 0.33 and level 1, 0xAA
  // gives 0.67 and level 2. Pure green gives 0.7154, also level 2.
  const double l = 0.2125 * qRed(colour) / 255 + 0.7154 * qGreen(colour) / 255 + 0.0721 * qBlue(colour) / 255;
  return l < 0.25 ? 0 : l < 0.5 ? 1 : l < 0.75 ? 2 : 3;
}

std::string ScreenshotBmp(const QImage& picture) {
  const QImage img = picture.convertToFormat(QImage::Format_RGB32);
  const unsigned w = static_cast<unsigned>(img.width()), h = static_cast<unsigned>(img.height());
  // Rows are padded to whole 32-bit words: 10 pixels need 40 bits, (40 + 31) / 32 = 2 words, 8
  // bytes.
  const unsigned rowBytes = 4 * ((4 * w + 31) / 32);
  std::string s;
  s.reserve(118 + rowBytes * h);
  s += "BM";
  // The pixels start at 118: 14 bytes of file header, 40 of info header and 16 palette entries of
  // 4 bytes.
  put32(s, rowBytes * h + 118);
  put16(s, 0);
  put16(s, 0);
  put32(s, 118);
  put32(s, 40);
  put32(s, w);
  put32(s, h);
  put16(s, 1);
  put16(s, 4);
  put32(s, 0);
  put32(s, rowBytes * h);
  put32(s, 0);
  put32(s, 0);
  put32(s, 16);
  put32(s, 16);
  for (unsigned i = 0; i < 16; ++i) {
    const char g = i < 4 ? static_cast<char>(i * 0x55) : 0;
    s.append({g, g, g, 0});
  }
  // A positive height in the header means the bottom row is stored first.
  for (unsigned y = h; y-- > 0;) {
    std::string row(rowBytes, '\0');
    for (unsigned x = 0; x < w; ++x) {
      const int level = GreyLevelOfColor(img.pixel(static_cast<int>(x), static_cast<int>(y)));
      // The left pixel of a pair takes the high half of the byte: levels 3 and 1 give 0x31.
      row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? level << 4 : level));
    }
    s += row;
  }
  return s;
}

fs::path ScreenshotFolder() {
  if (const char* p = std::getenv("XDG_PICTURES_DIR"); p != nullptr && *p == '/') return p;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / "Pictures" / "tw4800";
}

std::optional<fs::path> Screenshots::Save(QWidget* window) {
  if (window == nullptr) return std::nullopt;
  QImage img = window->grab().toImage();
  // On a scaled screen the grab has more device pixels than the window has pixels.
  if (img.size() != window->size()) img = img.scaled(window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return Save(img);
}

std::optional<fs::path> Screenshots::Save(const QImage& picture) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (counter_ < 0) counter_ = firstNumber(folder_);
  const std::string bytes = ScreenshotBmp(picture);
  // The next number whose file does not exist yet: an earlier run's files are never replaced.
  for (int tries = 0; tries < 1000; ++tries) {
    const fs::path target = folder_ / nameOf(counter_);
    // Advanced before the attempt, so 1000 tries visit each number once.
    counter_ = (counter_ + 1) % 1000;
    if (fs::exists(target, ec)) continue;
    // A temporary file in the same folder keeps the rename within one file system, and the final
    // name does not appear on a half-written picture.
    const auto tmp = paths::createUniqueFile(folder_, ".screenshot", ".tmp");
    if (!tmp) return std::nullopt;
    FILE* f = std::fopen(tmp->c_str(), "wb");
    const bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may fail to reach the disk only at the close, so its result counts too.
    const bool closed = f != nullptr && std::fclose(f) == 0;
    if (written && closed && paths::renameNoReplace(*tmp, target)) return target;
    fs::remove(*tmp, ec);
    if (!written || !closed) return std::nullopt;
    // Taken meanwhile: try the next number.
  }
  return std::nullopt;
}

}  // namespace tw4800::shell
