// The MDI client of the main frame: behind the document windows it paints white with
// bitmap 132 (29 x 27) in the middle.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QMdiArea>

class CMDIBackground : public QMdiArea {
  Q_OBJECT
 public:
  explicit CMDIBackground(QWidget* parent = nullptr);
  // Paints the background of a client area of that size.
  void OnEraseBkgnd(QPainter& painter, const QSize& client) const;
  // Where the picture goes: (client - picture) / 2, truncating toward zero.
  static QPoint PicturePosition(const QSize& client, const QSize& picture);
  const QImage& Picture() const { return m_picture; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage m_picture;
  QSize m_last{0, 0};
};
