/*
 * Paints the MDI area white with a centred picture, and repaints all of it whenever the size
 * changes.
 */
#include "app/MDIBackground.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include "core/TraceLog.h"
#include "res/Resources.h"

using tw4800::editor::Trace;

CMDIBackground::CMDIBackground(QWidget* parent) : QMdiArea(parent), m_picture(CResources::Bitmap(132)) {
  setBackground(Qt::white);
}

// A 300 by 200 picture in a 1000 by 700 area lands at (350, 250). A picture larger than the area
// gets negative offsets and is cut on both sides.
QPoint CMDIBackground::PicturePosition(const QSize& client, const QSize& picture) {
  return {(client.width() - picture.width()) / 2, (client.height() - picture.height()) / 2};
}

void CMDIBackground::OnEraseBkgnd(QPainter& painter, const QSize& client) const {
  Trace("CMDIBackground::OnEraseBkgnd(CDC *pDC)", 40);
  painter.fillRect(QRect(QPoint(0, 0), client), Qt::white);
  if (!m_picture.isNull()) painter.drawImage(PicturePosition(client, m_picture.size()), m_picture);
}

void CMDIBackground::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  OnEraseBkgnd(p, viewport()->size());
}

void CMDIBackground::resizeEvent(QResizeEvent* event) {
  Trace("CMDIBackground::OnSize", 50);
  QMdiArea::resizeEvent(event);
  const QSize now = viewport()->size();
  if (m_last == QSize(0, 0)) {
    m_last = now;
    return;
  }
  if (now == m_last) return;
  m_last = now;
  // The centre moves with the size, so repainting just the uncovered strip would leave parts of
  // the old picture.
  viewport()->update();
}
