// Base of the widget view objects of the page canvas.
#pragma once

#include "editing/Rect.h"
#include "editing/ViewWidgetSet.h"

class CDocBase;
class QPainter;

namespace tw4800::editing {

// View widget types (they differ from the model's numbering: a model button is 0).
enum : int { kViewWidgetButton = 1 };

class CViewWidget {
 public:
  CViewWidget();
  virtual ~CViewWidget();
  CViewWidget(const CViewWidget&) = delete;
  CViewWidget& operator=(const CViewWidget&) = delete;

  void SetDocument(CDocBase* document);  // not owned
  CDocBase* GetDocument() const { return m_pDocument; }
  // Canvas coordinates.
  Rect GetScrnCoordinates() const { return m_rcScreen; }
  void SetScrnCoordinates(int left, int top, int right, int bottom);
  int GetWidgetType() const { return m_iWidgetType; }
  // Stores 1 to 4 and returns true; false otherwise.
  bool SetWidgetType(int type);
  // A hidden widget paints nothing and blocks no move or drop.
  void SetHidden(bool hidden) { m_bHidden = hidden; }
  bool IsHidden() const { return m_bHidden; }

  // Paints nothing in the base.
  virtual void Draw(QPainter* painter);

 private:
  CDocBase* m_pDocument = nullptr;
  CViewWidgetSet m_Children;  // never filled
  int m_iWidgetType = -1;
  Rect m_rcScreen;
  bool m_bHidden = false;
};

}  // namespace tw4800::editing
