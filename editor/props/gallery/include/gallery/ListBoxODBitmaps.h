// The gallery's bitmap list: each entry is a gallery file name shown as a thumbnail in the left
// half and "(W x H)" in the right half, 50 pixels high. Its pictures live in a pool of its own
// (the entry's data is the pool index, -1 when the file did not load) until the list goes. It is
// the source of the gallery's drags; the wheel does not scroll it; Delete deletes the bitmap.
#pragma once

#include <QListWidget>

#include <memory>

class CBitmapSet;
class CPropPgeGalBitmap;

class CListBoxODBitmaps : public QListWidget {
  Q_OBJECT
 public:
  explicit CListBoxODBitmaps(QWidget* parent = nullptr);
  ~CListBoxODBitmaps() override;

  void SetParentView(CPropPgeGalBitmap* page) { m_pParentView = page; }
  // Loads the file into the pool and makes the pool index the entry's data.
  void SetItemBitmap(int index, const QString& path);
  int PoolIndex(int index) const;
  CBitmapSet& Pool() { return *m_pPool; }
  // Gives the page the list's rectangle in screen coordinates.
  void SetDragSourceRect();

  // The drag: puts the selected entry's name into the drag-state clipboard (type 4), runs it,
  // and ends it with the effect it had.
  void StartDrag();
  void FinishDrag(Qt::DropAction effect);
  // Delete key.
  void DeleteSelected();

  // Destination of the thumbnail in an entry rectangle (the drawing rule's four cases).
  static QRect ThumbnailTarget(const QSize& picture, const QRect& entry);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  CPropPgeGalBitmap* m_pParentView = nullptr;
  std::unique_ptr<CBitmapSet> m_pPool;
  QPoint m_pressPos;
  bool m_pressed = false;
};
