/*
 * Shows the gallery's categories as a flat tree, lets the user rename and delete them, and takes
 * bitmaps dropped on them. A rename or delete is first put to the parent page, and the item
 * changes only if the page reports success. The drag handlers pass Qt events to the drop target,
 * which chooses copy or move by the Ctrl key and gives the page the bitmap name from the drag
 * clipboard. An entry whose text begins with a space is no category and can't be renamed, deleted
 * or dropped on.
 */
#include "gallery/TreeCtrlCategories.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "GalleryTrace.h"
#include "db/IrCodeCascade.h"
#include "editing/Clipboard.h"
#include "gallery/GalleryDrag.h"
#include "gallery/PropPgeGalBitmap.h"
#include "gallery/PropShtGallery.h"

using tw4800::gallery::Trace;

namespace {
constexpr int kDataRole = Qt::UserRole;
// Tells an item that carries the number 0 from one without a number, since ItemData returns 0 for
// both.
constexpr int kHasDataRole = Qt::UserRole + 1;

bool Ours(const QMimeData* mime) {
  return mime && mime->hasFormat(QString::fromLatin1(tw4800::gallery::kGalleryMimeType));
}

Qt::DropAction ToQt(COleTreeCtrlDropTarget::Effect e) {
  return e == COleTreeCtrlDropTarget::Effect::Copy ? Qt::CopyAction : Qt::MoveAction;
}
}  // namespace

CTreeCtrlCategories::CTreeCtrlCategories(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(4);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setAllColumnsShowFocus(true);
  Initialize();
}

void CTreeCtrlCategories::Initialize() {
  Trace("CTreeCtrlCategories::Initialize");
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
}

// Without a page the rectangle is empty and contains no point, so no position counts as being over
// the source list.
QRect CTreeCtrlCategories::GetDragSourceRect() const {
  return m_pParentView ? m_pParentView->GetDragSourceRect() : QRect();
}

long CTreeCtrlCategories::ItemData(const QTreeWidgetItem* item) {
  return item ? item->data(0, kDataRole).toLongLong() : 0;
}

// The leading space is the only mark of this entry. It holds because EndLabelEdit refuses names
// that begin with a space.
bool CTreeCtrlCategories::IsAllItem(const QTreeWidgetItem* item) {
  return item && item->text(0).startsWith(QLatin1Char(' '));
}

QTreeWidgetItem* CTreeCtrlCategories::InsertSorted(const QString& text, long data, bool withData) {
  // The position is worked out from the texts already in the tree, before the new item exists.
  const int pos = tw4800::db::SortedInsertPosition(
      text, topLevelItemCount(), [&](int i) { return topLevelItem(i)->text(0); });
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  if (withData) item->setData(0, kDataRole, qlonglong(data));
  item->setData(0, kHasDataRole, withData);
  insertTopLevelItem(pos, item);
  return item;
}

void CTreeCtrlCategories::DeleteSelected() {
  QTreeWidgetItem* item = currentItem();
  if (!m_pParentView || !item || IsAllItem(item)) return;
  if (!m_pParentView->DeleteCategory(ItemData(item))) return;
  // The index is taken while the item still exists. After the delete it belongs to the item that
  // followed: removing 2 of 0 to 4 selects the former 3, and removing the last selects none.
  const int index = indexOfTopLevelItem(item);
  delete item;
  setCurrentItem(index < topLevelItemCount() ? topLevelItem(index) : nullptr);
}

bool CTreeCtrlCategories::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  QTreeWidgetItem* item = itemFromIndex(index);
  // The view also calls this with NoEditTriggers, just to offer an event to the delegate. That
  // opens no editor, so it passes through and isn't recorded as an edit.
  if (trigger != NoEditTriggers && item && IsAllItem(item)) return false;
  const bool started = QTreeWidget::edit(index, trigger, event);
  if (started && trigger != NoEditTriggers) {
    Trace("CTreeCtrlCategories::OnBeginlabeledit", 50);
    m_pEditing = item;
    if (m_pParentView && m_pParentView->GetDlgOwner())
      m_pParentView->GetDlgOwner()->SetTreeCtrlWhileEditing(this);
  }
  return started;
}

// On Enter the delegate commits before it closes the editor, so m_pEditing still names the item
// here. Esc closes without a commit and the old name stays.
void CTreeCtrlCategories::commitData(QWidget* editor) {
  // The model takes no raw text: only a rename that the gallery accepted changes the item.
  if (auto* line = qobject_cast<QLineEdit*>(editor); line && m_pEditing)
    EndLabelEdit(m_pEditing, line->text());
}

void CTreeCtrlCategories::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  Trace("CTreeCtrlCategories::OnEndlabeledit", 50);
  // Runs after a commit and after a cancel alike, so neither this tree nor the sheet is left
  // believing that an edit is going on.
  m_pEditing = nullptr;
  if (m_pParentView && m_pParentView->GetDlgOwner())
    m_pParentView->GetDlgOwner()->SetTreeCtrlWhileEditing(nullptr);
  QTreeWidget::closeEditor(editor, hint);
}

void CTreeCtrlCategories::EndLabelEdit(QTreeWidgetItem* item, const QString& text) {
  const QString name = tw4800::gallery::FilterName(text);
  // The filter runs first, so a text of nothing but punctuation ends up empty and is refused. A
  // leading space would make IsAllItem take the category for the " All" entry.
  if (name.isEmpty() || name.startsWith(QLatin1Char(' ')) || !m_pParentView) return;
  if (m_pParentView->RenameCategory(ItemData(item), tw4800::db::kGroupBitmaps, name))
    item->setText(0, name);
}

void CTreeCtrlCategories::keyPressEvent(QKeyEvent* event) {
  Trace("CTreeCtrlCategories::OnKeyDown", 50);
  // While a name is being edited, Delete must not remove the whole category.
  if (event->key() == Qt::Key_Delete && state() != EditingState) {
    DeleteSelected();
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CTreeCtrlCategories::dragEnterEvent(QDragEnterEvent* event) {
  if (!Ours(event->mimeData())) return event->ignore();
  const auto e = m_DropTarget.OnDragEnter(mapToGlobal(event->position().toPoint()),
                                          event->modifiers() & Qt::ControlModifier);
  // Entered at all, so that the moves over the items are seen.
  event->setDropAction(e == COleTreeCtrlDropTarget::Effect::None ? Qt::IgnoreAction : ToQt(e));
  event->accept();
}

void CTreeCtrlCategories::dragMoveEvent(QDragMoveEvent* event) {
  if (!Ours(event->mimeData())) return event->ignore();
  const QPoint local = event->position().toPoint();
  // Items are looked up in viewport coordinates but the source list's rectangle is global, so the
  // target gets the same point in both.
  const auto e = m_DropTarget.OnDragOver(local, viewport()->mapToGlobal(local),
                                         event->modifiers() & Qt::ControlModifier);
  if (e == COleTreeCtrlDropTarget::Effect::None) return event->ignore();
  event->setDropAction(ToQt(e));
  event->accept();
}

void CTreeCtrlCategories::dragLeaveEvent(QDragLeaveEvent* event) {
  m_DropTarget.OnDragLeave();
  event->accept();
}

void CTreeCtrlCategories::dropEvent(QDropEvent* event) {
  if (!Ours(event->mimeData())) return event->ignore();
  const QPoint local = event->position().toPoint();
  // Worked out afresh, as Ctrl or the position may differ from the last move event.
  const auto e = m_DropTarget.OnDragOver(local, viewport()->mapToGlobal(local),
                                         event->modifiers() & Qt::ControlModifier);
  if (e == COleTreeCtrlDropTarget::Effect::None) return event->ignore();
  bool succeeded = false;
  // A copy returns false with succeeded set and is accepted. A move made while " All" is shown
  // returns the same pair and is ignored below, though the page has carried it out.
  const bool done = m_DropTarget.OnDrop(local, e, &succeeded);
  // The source removes its entry only for a move reported done.
  if ((e == COleTreeCtrlDropTarget::Effect::Move && !done) || !succeeded) return event->ignore();
  event->setDropAction(ToQt(e));
  event->accept();
}

// ---- drop target ----

COleTreeCtrlDropTarget::Effect COleTreeCtrlDropTarget::OnDragEnter(QPoint global, bool ctrl) {
  Trace("COleTreeCtrlDropTarget::OnDragEnter", 50);
  if (m_pTree->GetDragSourceRect().contains(global)) return Effect::None;
  return ctrl ? Effect::Copy : Effect::Move;
}

COleTreeCtrlDropTarget::Effect COleTreeCtrlDropTarget::OnDragOver(QPoint local, QPoint global,
                                                                  bool ctrl) {
  Trace("COleTreeCtrlDropTarget::OnDragOver", 50);
  QTreeWidgetItem* item = m_pTree->itemAt(local);
  if (!item || m_pTree->GetDragSourceRect().contains(global)) return Effect::None;
  if (CTreeCtrlCategories::IsAllItem(item)) return Effect::None;
  return ctrl ? Effect::Copy : Effect::Move;
}

bool COleTreeCtrlDropTarget::OnDrop(QPoint local, Effect effect, bool* succeeded) {
  Trace("COleTreeCtrlDropTarget::OnDrop", 50);
  auto& clip = tw4800::gallery::DragClipboard();
  bool done = false, ok = false;
  QTreeWidgetItem* item = m_pTree->itemAt(local);
  CPropPgeGalBitmap* page = m_pTree->GetParentView();
  if (page && clip.GetClipboardType() == tw4800::editing::kClipFile && item &&
      !CTreeCtrlCategories::IsAllItem(item) && effect != Effect::None) {
    const QString name = QString::fromStdString(clip.GetText());
    const long category = CTreeCtrlCategories::ItemData(item);
    if (effect == Effect::Move) {
      ok = page->DragBitmap(category, name, false);
      // Checked after the move: under " All" the list shows bitmaps of every category, so the
      // moved one still belongs there and the source must keep its entry.
      done = ok && !CTreeCtrlCategories::IsAllItem(m_pTree->currentItem());
    } else {
      ok = page->DragBitmap(category, name, true);
    }
  }
  // Emptied after refused drops too, so a second drop without a new drag finds no file to act on.
  clip.SetClipboardType(tw4800::editing::kClipNone);
  if (succeeded) *succeeded = ok;
  return done;
}
