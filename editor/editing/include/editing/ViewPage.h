// The view object of one open page: caption, close box, frame, border, grid and the page's
// button views.
#pragma once

#include <optional>
#include <vector>

#include "editing/CanvasSettings.h"
#include "editing/ViewFolder.h"
#include "editing/ViewWidgetSet.h"

class CFolderPage;
class CWidgetButton;

namespace tw4800::editing {

class CViewButton;
class CViewWidget;

class CViewPage : public CViewFolder {
 public:
  CViewPage();
  ~CViewPage() override;

  void SetFolderPage(CFolderPage* page);  // not owned
  CFolderPage* GetFolderPage() const { return m_pPage; }

  // ---- button views ----
  int AddWidget(std::unique_ptr<CViewWidget> widget);  // index, -1 for null
  CViewWidget* GetWidget(int index) const;             // null outside the range
  int GetNrOfWidgets() const;
  bool RemoveWidget(int index);  // false outside the range
  void RemoveAllWidgets();
  // Index of the view, -1 when the page does not hold it.
  int IndexOfWidget(const CViewWidget* widget) const;
  // The button view that draws the model button, null when none.
  CViewButton* FindViewButton(const CWidgetButton* button) const;

  // Rebuilds the button views from the model page (every model button in page order; every old
  // view is deleted). Screen rectangles stay empty until RepositionWidgets.
  void AddAllWidgets();
  // Places each button view at the page's top-left plus the button's position, with its size.
  void RepositionWidgets();

  // ---- painting (canvas coordinates) ----
  void Draw(QPainter* painter) override;  // reads the settings afresh
  void Draw(QPainter* painter, const CanvasSettings& settings);
  void DrawCaption(QPainter* painter);
  void DrawAllWidgets(QPainter* painter);
  void DrawBorder(QPainter* painter, const Rect& frame, int margin);
  void DrawGrid(QPainter* painter, const Rect& frame, const CanvasSettings& settings);

  // ---- grid ----
  // The cols x rows interior crossings of a grid of (cols + 1) x (rows + 1) cells over the
  // area, column by column, top to bottom; none for a count of 0 or less.
  void CalculateGridPoints(const Rect& area, int columns, int rows);
  const std::vector<CPoint>& GetGridPoints() const { return m_GridPoints; }
  // The grid point nearest to (x, y) (least Euclidean distance; on equal distances the later
  // point), nullopt while the page has no grid points (before its grid was first painted).
  std::optional<CPoint> GetNearestGridPoint(int x, int y) const;

  // ---- caption geometry (valid once the page has been painted) ----
  Rect GetRectCaption() const { return m_rcCaption; }
  void SetRectCaption(const Rect& rect) { m_rcCaption = rect; }
  Rect GetRectClose() const { return m_rcClose; }
  void SetRectClose(const Rect& rect) { m_rcClose = rect; }
  Rect GetRectBorder() const { return m_rcBorder; }
  int GetCaptionHeight() const { return m_iCaptionHeight; }
  void SetCaptionHeight(int height);  // values below 14 store 14
  // Computes and stores the caption and close-box rectangles without painting (hit tests may
  // run before the first paint).
  void UpdateCaptionGeometry();

  // The close box's picture size.
  static constexpr int kCloseBoxWidth = 16;
  static constexpr int kCloseBoxHeight = 14;

 private:
  CViewWidgetSet m_Widgets;
  CFolderPage* m_pPage = nullptr;
  Rect m_rcCaption;
  Rect m_rcClose;
  Rect m_rcBorder;
  int m_iCaptionHeight = 16;
  std::vector<CPoint> m_GridPoints;
};

}  // namespace tw4800::editing
