/*
 * Keeps the dotted focus rectangle of the canvas in client coordinates. DrawRectTracker only
 * stores the new place and asks the host to repaint the old and new areas; the line itself appears
 * when Draw runs with a painter.
 */
#include "editing/CeRectTracker.h"

#include <QPainter>
#include <QPen>

#include "EditTrace.h"
#include "editing/ICanvasHost.h"

namespace tw4800::editing {

CCeRectTracker::CCeRectTracker() { InitializeRectTracker(); }

CCeRectTracker::~CCeRectTracker() { m_rcRemembered = {}; }

void CCeRectTracker::InitializeRectTracker() {
  Trace("CCeRectTracker::InitializeRectTracker");
  m_rcTracker = {};
  m_rcRemembered = {};
}

void CCeRectTracker::SetRectTracker(int left, int top, int right, int bottom) {
  m_rcTracker = {left, top, right, bottom};
}

Rect CCeRectTracker::GetRectTracker() const {
  // Corners may be stored in either order, so left 50 and right 10 become 10 and 50 first. An
  // empty rectangle stays empty instead of being inflated into a visible dot.
  Rect r{
      std::min(m_rcTracker.left, m_rcTracker.right), std::min(m_rcTracker.top, m_rcTracker.bottom),
      std::max(m_rcTracker.left, m_rcTracker.right), std::max(m_rcTracker.top, m_rcTracker.bottom)};
  if (r.IsEmpty()) return {};
  return r.Inflate(1);
}

void CCeRectTracker::SetOrinalRectTracker(int left, int top, int right, int bottom) {
  m_rcRemembered = {left, top, right, bottom};
}

void CCeRectTracker::DrawRectTracker(const Rect& canvasRect, ICanvasHost* host, bool redraw) {
  Trace("CCeRectTracker::DrawRectTracker");
  if (!host) return;
  // The old area must be invalidated before m_rcRemembered is overwritten, or the previous outline
  // would stay on screen.
  if (redraw && !m_rcRemembered.IsEmpty()) host->InvalidateClient(m_rcRemembered);
  const CPoint scroll = host->ScrollPosition();
  const Rect client = canvasRect.Offset(-scroll.x, -scroll.y);
  m_rcTracker = client;
  m_rcRemembered = GetRectTracker();
  if (redraw && !m_rcRemembered.IsEmpty()) host->InvalidateClient(m_rcRemembered);
}

void CCeRectTracker::Draw(QPainter& painter) const {
  const Rect r = GetRectTracker();
  if (r.IsEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(Qt::black);
  pen.setWidth(0);
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Qt draws the outline one pixel beyond the given size, hence the minus 1.
  painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  painter.restore();
}

}  // namespace tw4800::editing
