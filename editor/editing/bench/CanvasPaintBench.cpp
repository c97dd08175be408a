// Repaint of an open page of 30 buttons (labels in the device font, half of them with a
// bitmap), and the canvas's free-place search on a crowded page.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "documents/DocTW4800.h"
#include "editing/PageCanvas.h"
#include "editing/ViewPage.h"
#include "model/Bitmap.h"
#include "model/Folder.h"
#include "model/Widget.h"

namespace {

using namespace tw4800::editing;

// Builds an uncompressed 24-bit BMP of one colour in memory: 54 bytes of headers, then the pixel
// rows. A 28 x 22 image takes 54 + 84 * 22 = 1902 bytes.
std::string Bmp(int w, int h, unsigned rgb) {
  // BMP rows are padded to a multiple of 4 bytes: width 28 needs 84 and stays 84, width 5 needs 15
  // and becomes 16.
  const int row = (w * 3 + 3) & ~3;
  std::string out(54 + static_cast<size_t>(row * h), '\0');
  // Stores the low byte first, as BMP requires: 54 in four bytes becomes 36 00 00 00 in hex.
  auto put = [&](size_t at, unsigned v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B', out[1] = 'M';
  put(2, static_cast<unsigned>(out.size()), 4);
  put(10, 54, 4), put(14, 40, 4), put(18, static_cast<unsigned>(w), 4),
      put(22, static_cast<unsigned>(h), 4);
  put(26, 1, 2), put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(54 + static_cast<size_t>(y * row + x * 3), rgb, 3);
  return out;
}

// doc is declared first and so destroyed last, after the page and the view that were given its
// address.
struct ThirtyButtons {
  ThirtyButtons() {
    // Every resource id gets the same grey bitmap. The lambda captures nothing, so it stays valid
    // after the fixture is gone.
    tw4800::model::SetBitmapResourceLoader(
        [](int) { return std::optional<std::string>(Bmp(28, 22, 0xAAAAAA)); });
    doc.InitializePalette();
    page.SetDimension(100, 129);
    page.SetMaxNrOfWidgets(50);
    page.SetDocument(&doc);
    const int face = doc.SetBitmap(141);
    for (int i = 0; i < 30; ++i) {
      auto* b = new CWidgetButton();
      b->SetWidgetType(kWidgetButton);
      b->SetLabel("Btn " + std::to_string(i));
      b->SetFontSize(i % 3 == 0 ? 8 : 10);
      if (i % 2) b->SetBitmap(0, face, doc.GetBitmapDimension(face));
      b->SetDimension(30, 12);
      // Three columns 33 apart and ten rows 12 apart: button 29 lands at (66, 108) and ends at
      // (96, 120), inside the 100 x 129 page.
      b->SetPosition((i % 3) * 33, (i / 3) * 12);
      b->SetColor(0, 0x808080);
      page.AddWidget(b);
    }
    view.SetFolderPage(&page);
    view.SetFolderType(5);
    view.SetDocument(&doc);
    // 100 wide and 129 high, the same as the page.
    view.SetScrnCoordinates(20, 40, 120, 169);
    view.AddAllWidgets();
    view.RepositionWidgets();
    // gridOnTop keeps its default 0, so the grid counts as lying under the buttons.
    settings.showGrid = settings.showBorder = true;
    settings.gridColumns = 4;
    settings.gridRows = 6;
    settings.borderMargin = 2;
  }
  CDocTW4800 doc;
  CFolderPage page;
  CViewPage view;
  CanvasSettings settings;
};

void BM_RepaintPageOf30Buttons(benchmark::State& state) {
  ThirtyButtons fixture;
  QImage image(140, 180, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    fixture.view.Draw(&painter, fixture.settings);
    painter.end();
    // Keeps the compiler from dropping the painting as unused work.
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_RepaintPageOf30Buttons)->Unit(benchmark::kMicrosecond);

void BM_FreePositionOnACrowdedPage(benchmark::State& state) {
  ThirtyButtons fixture;
  // As the fixture places the buttons, no gap takes 28 x 22: beside the columns 3 or 4 units are
  // free, below the last row 9.
  CDimension size;
  size.SetWidth(28);
  size.SetHeight(22);
  for (auto _ : state) benchmark::DoNotOptimize(CPageCanvas::FindFreePosition(&fixture.page, size));
}
BENCHMARK(BM_FreePositionOnACrowdedPage)->Unit(benchmark::kMicrosecond);

}  // namespace
