// The editor's pictures by resource number: bitmaps, icons and toolbar strips.
#pragma once

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <optional>
#include <string>
#include <vector>

class CResources {
 public:
  // Toolbar and menu images are 16 x 15 pixels.
  static constexpr int kButtonWidth = 16;
  static constexpr int kButtonHeight = 15;

  // A bitmap resource (102 splash, 132 MDI background, 141 and 202 the new button's faces,
  // the menu bitmaps); a null image when there is none.
  static QImage Bitmap(int id);
  // An icon resource (128 program, 130 document, 138 to 142 the tree's images).
  static QIcon Icon(int id);
  static QImage IconImage(int id);
  // The images of a toolbar strip (128, 129, 130), one per button, in button order.
  static std::vector<QPixmap> ToolbarImages(int id);
  // A bitmap resource as the bytes of a BMP file, for the model's bitmap pool.
  static std::optional<std::string> BitmapFile(int id);
};
