// Screenshots of the simulated display: 4-bit BMP files "screenshot%03d.bmp" in a per-user
// folder, numbered on from the highest number already there, never replacing a file.
#pragma once

#include <QImage>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace tw4800::shell {

// Grey level 0-3 of a colour by its luminance (0.2125 R + 0.7154 G + 0.0721 B).
int GreyLevelOfColor(QRgb colour);

// The whole BMP file of a picture: 16-entry palette (the four greys, then 0), rows bottom-up,
// two pixels per byte, each its grey level. 8,438 bytes for the 100 x 160 display.
std::string ScreenshotBmp(const QImage& picture);

// $XDG_PICTURES_DIR when set, else ~/Pictures/tw4800.
std::filesystem::path ScreenshotFolder();

class Screenshots {
 public:
  explicit Screenshots(std::filesystem::path folder = ScreenshotFolder()) : folder_(std::move(folder)) {}

  // Captures `window` and writes it under the next free number (SaveScreenshot). Returns the
  // file written, or nullopt when nothing could be written (nothing is left behind then).
  std::optional<std::filesystem::path> Save(QWidget* window);
  std::optional<std::filesystem::path> Save(const QImage& picture);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  int counter_ = -1;  // the number of the next file, 0-999; found when first needed
};

}  // namespace tw4800::shell
