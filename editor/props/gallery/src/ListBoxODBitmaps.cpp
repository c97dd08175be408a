/*
 * Lists bitmap files with a thumbnail and the picture size, and lets the user delete them or drag
 * them to a category. An entry's text is the file name, while its data holds an index into the
 * bitmap pool, which the delegate uses to paint. Deleting goes through the parent page, which asks
 * the user and changes the store. A drag puts the file name into the shared drag clipboard, runs
 * until the drop, and then FinishDrag clears the clipboard type and removes the entry if it was
 * moved.
 */
#include "gallery/ListBoxODBitmaps.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "BitmapImage.h"
#include "GalleryTrace.h"
#include "editing/Clipboard.h"
#include "gallery/GalleryDrag.h"
#include "gallery/PropPgeGalBitmap.h"
#include "model/Bitmap.h"

using tw4800::gallery::Trace;

namespace {

// Item data role of the pool index; -1 stands for an entry without a picture.
constexpr int kPoolRole = Qt::UserRole;

class CBitmapItemDelegate : public QStyledItemDelegate {
 public:
  explicit CBitmapItemDelegate(CListBoxODBitmaps* list) : QStyledItemDelegate(list), m_pList(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    Trace("CListBoxODBitmaps::MeasureItem");
    return QSize(20, 50);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    Trace("CListBoxODBitmaps::DrawItem", 50);
    bool ok = false;
    const int pool = index.data(kPoolRole).toInt(&ok);
    // Both a missing index and -1 lead to a null bitmap, for which ImageOf gives a null image and
    // nothing is painted.
    CCeBitmap* bitmap = ok && pool >= 0 ? m_pList->Pool().GetBitmap(pool) : nullptr;
    const QImage picture = tw4800::gallery::ImageOf(bitmap);
    if (picture.isNull()) return;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    p->save();
    p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    p->drawImage(CListBoxODBitmaps::ThumbnailTarget(picture.size(), option.rect), picture);
    p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
    const int right = option.rect.x() + option.rect.width();
    // The text starts at right / 2, the same dividing line ThumbnailTarget uses as the limit for
    // the picture.
    const QRect textRect(QPoint(right / 2, option.rect.top()), QPoint(right - 1, option.rect.bottom()));
    p->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                QStringLiteral("(%1 x %2)").arg(picture.width()).arg(picture.height()));
    p->restore();
  }

 private:
  CListBoxODBitmaps* m_pList;
};

}  // namespace

CListBoxODBitmaps::CListBoxODBitmaps(QWidget* parent)
    : QListWidget(parent), m_pPool(std::make_unique<CBitmapSet>()) {
  setItemDelegate(new CBitmapItemDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

CListBoxODBitmaps::~CListBoxODBitmaps() = default;

void CListBoxODBitmaps::SetItemBitmap(int index, const QString& path) {
  Trace("CListBoxODBitmaps::SetItemBitmap");
  QListWidgetItem* entry = item(index);
  if (!entry) return;
  // An empty path, as the page passes for a file it cannot locate, is not given to the pool.
  const int pool = path.isEmpty() ? -1 : m_pPool->AddBitmap(path.toStdString());
  entry->setData(kPoolRole, pool);
}

int CListBoxODBitmaps::PoolIndex(int index) const {
  const QListWidgetItem* entry = item(index);
  bool ok = false;
  const int pool = entry ? entry->data(kPoolRole).toInt(&ok) : -1;
  // ok stays false for a row that does not exist and for an entry whose index was never set, so
  // both give -1.
  return ok ? pool : -1;
}

void CListBoxODBitmaps::SetDragSourceRect() {
  Trace("CListBoxODBitmaps::SetDragSourceRect");
  if (m_pParentView) m_pParentView->SetDragSourceRect(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

QRect CListBoxODBitmaps::ThumbnailTarget(const QSize& picture, const QRect& entry) {
  const int L = entry.x(), T = entry.y(), R = entry.x() + entry.width(), B = entry.y() + entry.height();
  const int W = picture.width(), H = picture.height();
  // The picture may use the part of the entry left of R / 2. For an entry of 200 x 50 at (0, 0)
  // this gives aw = 100 and ah = 50.
  const int aw = R / 2 - L, ah = B - T;
  if (W <= 0 || H <= 0) return {};
  // A small picture keeps its size and is centred vertically: 32 x 32 in that entry lands at (2,
  // 9).
  if (W <= aw - 2 && H <= ah - 2) return QRect(2, T + ah / 2 - H / 2, W, H);
  // Too large both ways: the smaller factor wins. 400 x 100 gives s = 0.25, so 100 x 25, drawn as
  // 96 x 21 at (2, 15) after the margins.
  if (H > ah - 4 && W > aw - 4) {
    const double s = std::min(static_cast<double>(aw) / W, static_cast<double>(ah) / H);
    const int w2 = static_cast<int>(W * s), h2 = static_cast<int>(H * s);
    return QRect(L + 2, T + 2 + ah / 2 - h2 / 2, w2 - 4, h2 - 4);
  }
  // Too tall alone: the height is fixed and the width follows. 50 x 200 gives w2 = 12 and is drawn
  // as 8 x 46.
  if (H > ah - 4) {
    const int w2 = static_cast<int>(static_cast<long long>(W) * ah / H);
    return QRect(L + 2, T + 2, w2 - 4, ah - 4);
  }
  // What remains is too wide: 400 x 20 gives h2 = 5 and is drawn as 96 x 5.
  const int h2 = static_cast<int>(static_cast<long long>(H) * aw / W);
  return QRect(L + 2, T + 2 + ah / 2 - h2 / 2, aw - 4, h2);
}

void CListBoxODBitmaps::wheelEvent(QWheelEvent* event) {
  Trace("CListBoxODBitmaps::OnMouseWheel", 50);
  // Accepting without calling the base class keeps the wheel from scrolling this list or its
  // parent.
  event->accept();
}

void CListBoxODBitmaps::keyPressEvent(QKeyEvent* event) {
  Trace("CListBoxODBitmaps::OnKeyDown", 50);
  if (event->key() == Qt::Key_Delete) {
    DeleteSelected();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void CListBoxODBitmaps::DeleteSelected() {
  const int row = currentRow();
  if (!m_pParentView || row < 0) return;
  // The entry goes only after the page reports success; a refused question or a failed delete
  // leaves the list as it was.
  if (!m_pParentView->DeleteBitmap(item(row)->text())) return;
  delete takeItem(row);
  // The entry that moved up takes the selection, or the new last one: deleting row 4 of 5 entries
  // selects row 3.
  if (count() > 0) setCurrentRow(std::min(row, count() - 1));
}

void CListBoxODBitmaps::mousePressEvent(QMouseEvent* event) {
  Trace("CListBoxODBitmaps::OnLButtonDown", 50);
  QListWidget::mousePressEvent(event);
  // The base class has already handled the press, so currentItem() reflects the click.
  m_pressed = event->button() == Qt::LeftButton && currentItem();
  m_pressPos = event->position().toPoint();
}

void CListBoxODBitmaps::mouseMoveEvent(QMouseEvent* event) {
  if (m_pressed && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before the drag starts, because exec() blocks and later moves must not start a
    // second drag from the same press.
    m_pressed = false;
    StartDrag();
    return;
  }
  QListWidget::mouseMoveEvent(event);
}

void CListBoxODBitmaps::StartDrag() {
  QListWidgetItem* entry = currentItem();
  if (!entry) return;
  auto& clip = tw4800::gallery::DragClipboard();
  // The file name travels in the drag clipboard. The mime data is an empty marker that merely
  // identifies a gallery drag, so text and type must be set before exec().
  clip.SetText(entry->text().toStdString());
  clip.SetClipboardType(tw4800::editing::kClipFile);
  SetDragSourceRect();
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(tw4800::gallery::kGalleryMimeType), QByteArray());
  drag->setMimeData(mime);
  const QImage picture = tw4800::gallery::ImageOf(m_pPool->GetBitmap(PoolIndex(row(entry))));
  if (!picture.isNull()) drag->setPixmap(QPixmap::fromImage(picture));
  FinishDrag(drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction));
}

void CListBoxODBitmaps::FinishDrag(Qt::DropAction effect) {
  // A drag that ended nowhere leaves no gallery file in the clipboard for a later foreign drop.
  tw4800::gallery::DragClipboard().SetClipboardType(tw4800::editing::kClipNone);
  // After a copy or a cancelled drag the bitmap still belongs to the listed category, so its entry
  // stays.
  if (effect != Qt::MoveAction) return;
  const int r = currentRow();
  if (r < 0) return;
  delete takeItem(r);
  // The entry above takes the selection; moving the first one away leaves none selected.
  if (r > 0) setCurrentRow(r - 1);
  else setCurrentRow(-1);
}
