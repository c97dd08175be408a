// View objects: sets, geometry, grid, button layout and what the page paints.
#include <QImage>
#include <QPainter>

#include "editing/testing/EditingFixture.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/Bitmap.h"

namespace tw4800::editing::test {
namespace {

TEST(ViewSets, OwnAndBoundTheirElements) {
  CViewFolderSet folders;
  EXPECT_EQ(folders.AddFolder(nullptr), -1);
  EXPECT_EQ(folders.AddFolder(std::make_unique<CViewPage>()), 0);
  EXPECT_EQ(folders.AddFolder(std::make_unique<CViewPage>()), 1);
  EXPECT_FALSE(folders.RemoveFolder(-1));
  EXPECT_FALSE(folders.RemoveFolder(2));
  EXPECT_EQ(folders.GetFolder(2), nullptr);
  EXPECT_TRUE(folders.RemoveFolder(0));
  EXPECT_EQ(folders.GetNrOfFolders(), 1);

  CViewPage page;
  EXPECT_EQ(page.AddWidget(nullptr), -1);
  auto b = std::make_unique<CViewButton>();
  CViewButton* raw = b.get();
  EXPECT_EQ(page.AddWidget(std::move(b)), 0);
  EXPECT_EQ(page.IndexOfWidget(raw), 0);
  EXPECT_FALSE(page.RemoveWidget(1));
  EXPECT_TRUE(page.RemoveWidget(0));
  EXPECT_EQ(page.GetNrOfWidgets(), 0);
}

TEST(ViewObjects, TypesAndCaptionHeightAreChecked) {
  CViewPage page;
  EXPECT_EQ(page.GetFolderType(), -1);
  EXPECT_FALSE(page.SetFolderType(2));
  EXPECT_EQ(page.GetFolderType(), -1);
  EXPECT_TRUE(page.SetFolderType(5));
  EXPECT_FALSE(page.SetFolderType(2));
  EXPECT_EQ(page.GetFolderType(), 5);
  page.SetCaptionHeight(10);
  EXPECT_EQ(page.GetCaptionHeight(), 14);
  page.SetCaptionHeight(20);
  EXPECT_EQ(page.GetCaptionHeight(), 20);

  CViewButton button;
  for (int bad : {0, 5, -1}) EXPECT_FALSE(button.SetWidgetType(bad)) << bad;
  EXPECT_EQ(button.GetWidgetType(), -1);
  for (int good : {1, 4}) EXPECT_TRUE(button.SetWidgetType(good)) << good;
  CWidgetButton model;
  button.SetWidgetButton(&model);
  button.SetWidgetButton(nullptr);
  EXPECT_EQ(button.GetWidgetButton(), &model);
}

struct GridCase {
  Rect area;
  int columns, rows;
  std::vector<CPoint> points;
};

TEST(ViewPageGrid, InteriorCrossingsColumnByColumn) {
  const GridCase cases[] = {
      {{0, 0, 100, 100}, 3, 1, {{25, 50}, {50, 50}, {75, 50}}},
      {{10, 20, 40, 80}, 1, 2, {{25, 40}, {25, 60}}},
      {{0, 0, 100, 100}, 2, 2, {{33, 33}, {33, 66}, {66, 33}, {66, 66}}},
      {{0, 0, 100, 100}, 0, 3, {}},
      {{0, 0, 100, 100}, 3, -1, {}},
  };
  for (const GridCase& c : cases) {
    CViewPage page;
    page.CalculateGridPoints(c.area, c.columns, c.rows);
    EXPECT_EQ(page.GetGridPoints(), c.points) << c.columns << "x" << c.rows;
  }
}

TEST(ViewPageGrid, NearestPointIsTheNearest) {
  CViewPage page;
  EXPECT_FALSE(page.GetNearestGridPoint(5, 5).has_value());  // no grid yet
  page.CalculateGridPoints({0, 0, 100, 100}, 0, 0);
  EXPECT_FALSE(page.GetNearestGridPoint(5, 5).has_value());

  // Points (25, 50), (50, 50), (75, 50).
  page.CalculateGridPoints({0, 0, 100, 100}, 3, 1);
  struct {
    int x, y;
    CPoint expected;
  } const queries[] = {
      {26, 50, {25, 50}},
      {74, 0, {75, 50}},
      {-100, -100, {25, 50}},
      {62, 50, {50, 50}},
  };
  for (const auto& q : queries) EXPECT_EQ(page.GetNearestGridPoint(q.x, q.y), q.expected) << q.x;

  // Nearer to one point horizontally and to another vertically: the nearer one in the plane
  // wins, not the earlier one. Points (33, 33), (33, 66), (66, 33), (66, 66).
  page.CalculateGridPoints({0, 0, 100, 100}, 2, 2);
  EXPECT_EQ(page.GetNearestGridPoint(60, 36), (CPoint{66, 33}));
  EXPECT_EQ(page.GetNearestGridPoint(40, 64), (CPoint{33, 66}));
  // Equal distances: the later point.
  page.CalculateGridPoints({0, 0, 30, 20}, 2, 1);  // (10, 10), (20, 10)
  EXPECT_EQ(page.GetNearestGridPoint(15, 10), (CPoint{20, 10}));
}

TEST(ViewPageLayout, ButtonsFollowThePageAndItsModel) {
  CFolderPage model;
  model.SetDimension(100, 129);
  auto* a = new CWidgetButton();
  a->SetWidgetType(kWidgetButton);
  a->SetPosition(5, 6);
  a->SetDimension(20, 10);
  model.AddWidget(a);
  auto* b = new CWidgetButton();
  b->SetWidgetType(kWidgetButton);
  b->SetPosition(30, 40);
  b->SetDimension(8, 9);
  model.AddWidget(b);
  CViewPage page;
  page.AddAllWidgets();  // without a page: nothing
  EXPECT_EQ(page.GetNrOfWidgets(), 0);
  page.SetFolderPage(&model);
  page.SetScrnCoordinates(20, 40, 120, 169);
  page.AddAllWidgets();
  ASSERT_EQ(page.GetNrOfWidgets(), 2);
  EXPECT_TRUE(page.GetWidget(0)->GetScrnCoordinates().IsEmpty());
  page.RepositionWidgets();
  EXPECT_EQ(page.GetWidget(0)->GetScrnCoordinates(), (Rect{25, 46, 45, 56}));
  EXPECT_EQ(page.GetWidget(1)->GetScrnCoordinates(), (Rect{50, 80, 58, 89}));
  EXPECT_EQ(page.FindViewButton(b), page.GetWidget(1));
  page.UpdateCaptionGeometry();
  EXPECT_EQ(page.GetRectCaption(), (Rect{19, 24, 121, 40}));
  EXPECT_EQ(page.GetRectClose(), (Rect{102, 25, 118, 39}));
}

// Paints a page into an image and reads pixels back.
class PagePaint : public EditingTest {
 protected:
  QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
  void Paint(CViewPage& page, const CanvasSettings& settings) {
    image = QImage(200, 200, QImage::Format_RGB32);
    image.fill(0x123456);
    QPainter p(&image);
    page.Draw(&p, settings);
  }
  QImage image;
};

TEST_F(PagePaint, CaptionFrameBorderGridAndButtons) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderDevice* dev = AddDevice(d.get(), "TV", 1);
  CFolderPage* model = Page(dev, 0);
  model->SetFolderName("A page name far too long for its caption");
  CWidgetButton* filled = AddButton(model, "", 10, 10, 20, 10);
  filled->SetColor(0, 0x0000FF);  // red
  CWidgetButton* hidden = AddButton(model, "", 40, 10, 20, 10);
  hidden->SetColor(0, 0x00FF00);
  CWidgetButton* pictured = AddButton(model, "", 10, 60, 30, 20);
  const int index = d->SetBitmap(141);  // 28 x 22, grey
  ASSERT_GE(index, 0);
  pictured->SetBitmap(0, index, d->GetBitmapDimension(index));  // the button becomes 28 x 22
  pictured->SetDimension(20, 10);                               // smaller than its bitmap

  CViewPage page;
  page.SetFolderPage(model);
  page.SetFolderType(5);
  page.SetDocument(d.get());
  page.SetScrnCoordinates(20, 40, 120, 169);
  page.AddAllWidgets();
  page.RepositionWidgets();
  page.GetWidget(1)->SetHidden(true);

  CanvasSettings settings;
  settings.showBorder = true;
  settings.borderMargin = 3;
  settings.showGrid = true;
  settings.gridColumns = 3;
  settings.gridRows = 1;
  Paint(page, settings);

  EXPECT_EQ(At(119, 30), 0x808080u);  // caption
  EXPECT_EQ(At(19, 24), 0x000000u);   // caption outline
  EXPECT_EQ(At(19, 100), 0x000000u);  // frame, one pixel outside the page
  EXPECT_EQ(At(120, 100), 0x000000u);
  EXPECT_EQ(At(22, 100), 0x0000FFu);  // border: frame + 3, blue
  EXPECT_EQ(At(25, 50), 0xFFFFFFu);   // page body: white
  EXPECT_EQ(At(35, 55), 0xFF0000u);   // state-0 colour of the filled button
  EXPECT_EQ(At(65, 55), 0xFFFFFFu);   // the hidden button paints nothing
  EXPECT_EQ(At(31, 101), 0xAAAAAAu);  // the bitmap from its corner, unscaled,
  EXPECT_EQ(At(49, 109), 0xAAAAAAu);  // clipped to the button (30, 100, 50, 110)
  EXPECT_EQ(At(52, 105), 0xFFFFFFu);
  EXPECT_EQ(At(40, 112), 0xFFFFFFu);
  EXPECT_EQ(At(110, 32), 0x000000u);  // close box: black X inside a face
  // Grid: 3 x 1 over the border rectangle (22, 42, 118, 167).
  const std::vector<CPoint>& grid = page.GetGridPoints();
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0], (CPoint{46, 104}));
  EXPECT_EQ(At(grid[2].x, grid[2].y), 0xFF0000u);  // a red dot
}

TEST_F(PagePaint, GridSpansTheFrameWithoutBorderAndGoesOnTopWhenAsked) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderPage* model = Page(AddDevice(d.get(), "TV", 1), 0);
  CWidgetButton* b = AddButton(model, "", 0, 0, 100, 129);  // covers the page
  b->SetColor(0, 0x00FF00);
  CViewPage page;
  page.SetFolderPage(model);
  page.SetFolderType(5);
  page.SetScrnCoordinates(20, 40, 120, 169);
  page.AddAllWidgets();
  page.RepositionWidgets();
  CanvasSettings settings;
  settings.showGrid = true;
  settings.gridColumns = 1;
  settings.gridRows = 1;
  Paint(page, settings);
  // Frame (19, 39, 121, 170): the one point at (70, 104), under the button.
  ASSERT_EQ(page.GetGridPoints(), (std::vector<CPoint>{{70, 104}}));
  EXPECT_EQ(At(70, 104), 0x00FF00u);
  settings.gridOnTop = true;
  Paint(page, settings);
  EXPECT_EQ(At(70, 104), 0xFF0000u);
}

TEST_F(PagePaint, GridOnTopOtherThanZeroOrOneDrawsNoGrid) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderPage* model = Page(AddDevice(d.get(), "TV", 1), 0);
  CWidgetButton* b = AddButton(model, "", 0, 0, 50, 129);  // covers the left half of the page
  b->SetColor(0, 0x00FF00);
  CViewPage page;
  page.SetFolderPage(model);
  page.SetFolderType(5);
  page.SetScrnCoordinates(20, 40, 120, 169);
  page.AddAllWidgets();
  page.RepositionWidgets();
  SetSetting("Show Grid", 1);
  SetSetting("Show Border", 0);
  SetSetting("Grid Columns", 2);
  SetSetting("Grid Rows", 1);
  // Frame (19, 39, 121, 170): the points (53, 104) on the button and (87, 104) beside it.
  struct Case {
    unsigned value;
    QRgb onButton, beside;
  };
  const Case cases[] = {
      {0, 0x00FF00, 0xFF0000},
      {1, 0xFF0000, 0xFF0000},
      {2, 0x00FF00, 0xFFFFFF},
      {0xFFFFFFFF, 0x00FF00, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetSetting("Grid on top", c.value);
    image = QImage(200, 200, QImage::Format_RGB32);
    image.fill(0xFFFFFF);
    QPainter p(&image);
    page.Draw(&p);  // the settings as stored
    p.end();
    EXPECT_EQ(At(53, 104), c.onButton);
    EXPECT_EQ(At(87, 104), c.beside);
  }
}

TEST_F(PagePaint, TheCanvasDrawsTheOutlineLastAndTheDragImageOfItsDrag) {
  auto owned = NewDoc();
  TestDoc& d = *owned;
  CFolderPage* model = Page(AddDevice(d.get(), "TV", 1), 0);
  CWidgetButton* left = AddButton(model, "", 10, 10, 20, 10);
  CWidgetButton* right = AddButton(model, "", 30, 10, 20, 10);  // touches the left one
  left->SetColor(0, 0x00FF00);
  right->SetColor(0, 0x0000FF);
  Select(d, right);
  d.Canvas().UpdateOutline();
  auto paint = [&] {
    image = QImage(200, 200, QImage::Format_RGB32);
    image.fill(0x123456);
    QPainter p(&image);
    d.Canvas().Paint(p);
  };
  paint();
  // The right button covers (50, 50, 70, 60); its outline runs one pixel outside, so its left
  // edge lies on the left button's last column, x 49: dots over green.
  int black = 0, green = 0;
  for (int y = 50; y < 60; ++y) {
    black += At(49, y) == 0x000000u ? 1 : 0;
    green += At(49, y) == 0x00FF00u ? 1 : 0;
  }
  EXPECT_GE(black, 3);
  EXPECT_EQ(black + green, 10);
  EXPECT_EQ(At(48, 55), 0x00FF00u);
  // During our drag over this canvas its image shows where the button would go.
  const CPoint press = Centre(d, right);
  d.host.onDrag = [&] {
    d.Canvas().DragOver(100, 150, true);
    paint();
  };
  d.Canvas().OnLButtonDown(press.x, press.y, true);
  EXPECT_EQ(At(90, 145), 0x000000u);   // the image's outline: (90, 145, 110, 155)
  EXPECT_EQ(At(100, 150), 0xFFFFFFu);  // drawn with the default white brush
}

}  // namespace
}  // namespace tw4800::editing::test
