/*
 * Base state of a widget view: document, screen rectangle and type, with a Draw that only traces.
 */
#include "editing/ViewWidget.h"

#include "EditTrace.h"

namespace tw4800::editing {

CViewWidget::CViewWidget() { Trace("CViewWidget::CViewWidget"); }
CViewWidget::~CViewWidget() = default;

void CViewWidget::SetDocument(CDocBase* document) {
  Trace("CViewWidget::SetDocument");
  m_pDocument = document;
}

void CViewWidget::SetScrnCoordinates(int left, int top, int right, int bottom) {
  Trace("CViewWidget::SetScrnCoordinates");
  m_rcScreen = {left, top, right, bottom};
}

bool CViewWidget::SetWidgetType(int type) {
  Trace("CViewWidget::SetWidgetType");
  // Only types 1 to 4 are accepted; otherwise the stored type stays as it is.
  if (type < 1 || type > 4) return false;
  m_iWidgetType = type;
  return true;
}

void CViewWidget::Draw(QPainter*) { Trace("CViewWidget::Draw"); }

}  // namespace tw4800::editing
