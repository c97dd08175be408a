/*
 * Draws a page with its caption, border, grid and buttons, and keeps the view objects that mirror
 * the model page's buttons. SetFolderPage comes first, then AddAllWidgets builds the views, and
 * RepositionWidgets gives them screen rectangles before Draw paints them. Drawing also stores the
 * caption, close box, border and grid geometry as state; GetNearestGridPoint answers from the grid
 * points last calculated.
 */
#include "editing/ViewPage.h"

#include <QPainter>
#include <QPen>

#include "EditTrace.h"
#include "QtColor.h"
#include "editing/DeviceFontText.h"
#include "editing/ViewButton.h"
#include "model/Folder.h"
#include "model/Widget.h"

namespace tw4800::editing {

namespace {

// These values carry blue in the high byte and red in the low one, so 0xFF0000 is blue and
// 0x0000FF is red.
constexpr Colorref kCaptionGrey = 0x808080;
constexpr Colorref kBorderBlue = 0xFF0000;
constexpr Colorref kGridRed = 0x0000FF;
constexpr Colorref kCaptionText = 0xFFFFFF;

// The close box: a grey button face with a black X, 16 x 14 pixels.
void DrawCloseBox(QPainter& p, const Rect& r) {
  const QRect q(r.left, r.top, r.Width(), r.Height());
  p.fillRect(q, QColor(0xC0, 0xC0, 0xC0));
  p.setPen(QColor(0xFF, 0xFF, 0xFF));
  // The highlight stops one pixel short because the last column and row belong to the black edge
  // drawn below; the grey shadow lies just inside that edge.
  p.drawLine(q.left(), q.top(), q.right() - 1, q.top());
  p.drawLine(q.left(), q.top(), q.left(), q.bottom() - 1);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(q.left() + 1, q.bottom() - 1, q.right() - 1, q.bottom() - 1);
  p.drawLine(q.right() - 1, q.top() + 1, q.right() - 1, q.bottom() - 1);
  p.setPen(Qt::black);
  p.drawLine(q.left(), q.bottom(), q.right(), q.bottom());
  p.drawLine(q.right(), q.top(), q.right(), q.bottom());
  // The X: two pixels wide, centred on the face.
  const int x0 = q.left() + 4, y0 = q.top() + 3, n = 7;
  // Each row sets two pixels per stroke, over 8 columns and 7 rows in all. In row 3 both strokes
  // meet on x0 + 3 and x0 + 4; a 16-pixel-wide face keeps 4 free columns on either side.
  for (int i = 0; i < n; ++i) {
    p.drawPoint(x0 + i, y0 + i);
    p.drawPoint(x0 + i + 1, y0 + i);
    p.drawPoint(x0 + n - 1 - i, y0 + i);
    p.drawPoint(x0 + n - i, y0 + i);
  }
}

QPen OnePixelPen(Colorref color) {
  QPen pen(ToQColor(color));
  // Width 0 is Qt's cosmetic pen: one pixel wide whatever the painter's scale.
  pen.setWidth(0);
  return pen;
}

}  // namespace

CViewPage::CViewPage() { Trace("CViewPage::CViewPage"); }
CViewPage::~CViewPage() = default;

void CViewPage::SetFolderPage(CFolderPage* page) {
  Trace("CViewPage::SetFolderPage");
  m_pPage = page;
}

int CViewPage::AddWidget(std::unique_ptr<CViewWidget> widget) {
  Trace("CViewPage::AddWidget");
  return m_Widgets.AddWidget(std::move(widget));
}

CViewWidget* CViewPage::GetWidget(int index) const { return m_Widgets.GetWidget(index); }
int CViewPage::GetNrOfWidgets() const { return m_Widgets.GetNrOfWidgets(); }

bool CViewPage::RemoveWidget(int index) {
  Trace("CViewPage::RemoveWidget");
  return m_Widgets.RemoveWidget(index);
}

void CViewPage::RemoveAllWidgets() {
  Trace("CViewPage::RemoveAllWidgets");
  m_Widgets.RemoveAllWidgets();
}

int CViewPage::IndexOfWidget(const CViewWidget* widget) const { return m_Widgets.IndexOf(widget); }

CViewButton* CViewPage::FindViewButton(const CWidgetButton* button) const {
  if (!button) return nullptr;
  for (int i = 0; i < GetNrOfWidgets(); ++i) {
    auto* view = dynamic_cast<CViewButton*>(GetWidget(i));
    if (view && view->GetWidgetButton() == button) return view;
  }
  return nullptr;
}

void CViewPage::AddAllWidgets() {
  Trace("CViewPage::AddAllWidgets");
  if (!m_pPage) return;
  // Clearing first keeps a second call from doubling the views. Pointers to the old views become
  // invalid here, and the new ones get their rectangles from RepositionWidgets.
  RemoveAllWidgets();
  for (int i = 0; i < m_pPage->GetNrOfWidgets(); ++i) {
    auto* button = dynamic_cast<CWidgetButton*>(m_pPage->GetWidget(i));
    if (!button || button->GetWidgetType() != kWidgetButton) continue;
    auto view = std::make_unique<CViewButton>();
    view->SetWidgetType(kViewWidgetButton);
    view->SetWidgetButton(button);
    view->SetDocument(GetDocument());
    AddWidget(std::move(view));
  }
}

void CViewPage::RepositionWidgets() {
  Trace("CViewPage::RepositionWidgets", 50);
  const Rect page = GetScrnCoordinates();
  for (int i = 0; i < GetNrOfWidgets(); ++i) {
    auto* view = dynamic_cast<CViewButton*>(GetWidget(i));
    if (!view || view->GetWidgetType() != kViewWidgetButton || !view->GetWidgetButton()) continue;
    // Model positions are relative to the page: with the page at left 100, a button at x 10 and 30
    // wide spans 110 to 140. Call this again after a button or the page moves.
    const CPoint pos = view->GetWidgetButton()->GetPosition();
    const CDimension dim = view->GetWidgetButton()->GetDimension();
    view->SetScrnCoordinates(page.left + pos.x, page.top + pos.y,
                             page.left + pos.x + dim.GetWidth(),
                             page.top + pos.y + dim.GetHeight());
  }
}

void CViewPage::Draw(QPainter* painter) { Draw(painter, CanvasSettings::Read()); }

void CViewPage::Draw(QPainter* painter, const CanvasSettings& settings) {
  Trace("CViewPage::Draw", 50);
  if (!painter) return;
  painter->save();
  SetDefaultPaintTools(*painter);
  DrawCaption(painter);
  const Rect frame = GetScrnCoordinates().Inflate(1);
  SetDefaultPaintTools(*painter);
  DrawGdiRectangle(*painter, frame);
  // DrawBorder has to run before DrawGrid, which takes its area from m_rcBorder when the border is
  // shown.
  if (settings.showBorder) DrawBorder(painter, frame, settings.borderMargin);
  if (settings.GridUnderButtons()) DrawGrid(painter, frame, settings);
  DrawAllWidgets(painter);
  if (settings.GridOverButtons()) DrawGrid(painter, frame, settings);
  painter->restore();
}

void CViewPage::UpdateCaptionGeometry() {
  const Rect s = GetScrnCoordinates();
  const int h = m_iCaptionHeight;
  // One pixel wider on each side than the page, to line up with the frame that Draw inflates by 1.
  m_rcCaption = {s.left - 1, s.top - h, s.right + 1, s.top};
  const int bw = kCloseBoxWidth, bh = kCloseBoxHeight;
  // Centres the box in the caption: a height of 20 and a box of 14 give a lift of 3, so it spans
  // s.top - 17 to s.top - 3.
  const int lift = (h - bh) / 2;
  m_rcClose = {s.right - bw - 2, s.top - lift - bh, s.right - 2, s.top - lift};
}

void CViewPage::DrawCaption(QPainter* painter) {
  Trace("CViewPage::DrawCaption", 50);
  UpdateCaptionGeometry();
  if (!painter) return;
  painter->save();
  painter->setBrush(ToQColor(kCaptionGrey));
  DrawGdiRectangle(*painter, m_rcCaption);
  DrawCloseBox(*painter, m_rcClose);
  const Rect s = GetScrnCoordinates();
  // Ends at s.right - 20 so that a long title is cut before it reaches the 16-pixel-wide close
  // box.
  const Rect title{s.left + 4, s.top - m_iCaptionHeight + 1, s.right - 20, s.top - 1};
  if (m_pPage)
    DrawDeviceText(*painter, title, m_pPage->GetFolderName(), 8, kCaptionText,
                   TextAlign::LeftVCenterEllipsis);
  painter->restore();
}

void CViewPage::DrawAllWidgets(QPainter* painter) {
  Trace("CViewPage::DrawAllWidgets", 50);
  for (int i = 0; i < GetNrOfWidgets(); ++i)
    if (CViewWidget* w = GetWidget(i)) w->Draw(painter);
}

void CViewPage::DrawBorder(QPainter* painter, const Rect& frame, int margin) {
  Trace("CViewPage::DrawBorder", 50);
  m_rcBorder = {frame.left + margin, frame.top + margin, frame.right - margin,
                frame.bottom - margin};
  if (!painter) return;
  painter->save();
  painter->setPen(OnePixelPen(kBorderBlue));
  DrawGdiRectangle(*painter, m_rcBorder);
  painter->restore();
}

void CViewPage::DrawGrid(QPainter* painter, const Rect& frame, const CanvasSettings& settings) {
  Trace("CViewPage::DrawGrid", 50);
  const Rect area = settings.showBorder ? m_rcBorder : frame;
  CalculateGridPoints(area, settings.gridColumns, settings.gridRows);
  if (!painter) return;
  painter->save();
  painter->setPen(OnePixelPen(kGridRed));
  for (const CPoint& p : m_GridPoints) painter->drawPoint(p.x, p.y);
  painter->restore();
}

void CViewPage::CalculateGridPoints(const Rect& area, int columns, int rows) {
  Trace("CViewPage::CalculateGridPoints", 50);
  m_GridPoints.clear();
  if (columns <= 0 || rows <= 0) return;
  // Dividing by columns + 1 keeps points off the edges: 3 columns over a width of 100 from left 0
  // give 25, 50 and 75. Fractions are cut off when the point is stored.
  const float dx = static_cast<float>(static_cast<double>(area.Width()) / (columns + 1));
  const float dy = static_cast<float>(static_cast<double>(area.Height()) / (rows + 1));
  m_GridPoints.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int i = 1; i <= columns; ++i)
    for (int j = 1; j <= rows; ++j)
      m_GridPoints.push_back(
          {static_cast<int>(static_cast<float>(i) * dx + static_cast<float>(area.left)),
           static_cast<int>(static_cast<float>(j) * dy + static_cast<float>(area.top))});
}

std::optional<CPoint> CViewPage::GetNearestGridPoint(int x, int y) const {
  Trace("CViewPage::GetNearestGridPoint", 50);
  std::optional<CPoint> best;
  long long bestDistance = 0;
  for (const CPoint& p : m_GridPoints) {
    const long long dx = static_cast<long long>(p.x) - x;
    const long long dy = static_cast<long long>(p.y) - y;
    const long long d = dx * dx + dy * dy;
    // On equal distance the later point wins. Points run down one column after another, so between
    // x 20 and 40 in the same row a query at 30 gives 40. An empty grid gives no value.
    if (!best || d <= bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

void CViewPage::SetCaptionHeight(int height) {
  Trace("CViewPage::SetCaptionHeight", 50);
  // A lower caption would not hold the 14-pixel-high close box.
  m_iCaptionHeight = height < 14 ? 14 : height;
}

}  // namespace tw4800::editing
