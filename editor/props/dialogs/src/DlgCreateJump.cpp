/*
 * Two dialogs let the user pick a target from a tree of the document's devices: a page to jump to,
 * or a button or hard key to link to. The tree is rebuilt from the document on each show, and rows
 * hold a kind and an index in their item data instead of a pointer. On OK, accept() climbs from
 * the selected row to its parents and uses their indices to fetch the objects from the document
 * again. The caller must set the document and the current item before the dialog is shown, and
 * reads the chosen objects after an accepted end.
 */
#include "dialogs/DlgCreateJump.h"

#include <QtGui/QPainter>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgCreateLink.h"
#include "editing/DeviceFontText.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "model/Widget.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {

// Builds the body that both dialogs share and installs its layout on the dialog. The dialog is the
// parent of the widgets, so the returned tree must not be deleted by the caller.
QTreeWidget* MakeTree(QDialog* dialog, const char* id, const QString& text) {
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(text, dialog);
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* tree = new QTreeWidget(dialog);
  tree->setObjectName(id);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(true);
  tree->setFont(tw4800::editing::DeviceFont());
  layout->addWidget(tree);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // accept() is virtual, so OK and the double-click below both run the override of the concrete
  // dialog, with its check of the selected row.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // A double-click is OK, after the tree has handled it.
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, dialog, [dialog] {
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->accept(); }, Qt::QueuedConnection);
  });
  dialog->resize(380, 360);
  return tree;
}

// The link flag tells which kinds count as current: kItemCurrentPage in the jump tree,
// kItemCurrentButton and kItemCurrentHardkey in the link tree. For example, kItemCurrentHardkey
// with link set is drawn as a hard key with a red line across it.
QIcon KindIcon(int kind, bool link) {
  // Small drawn icons: a device, a page, a button, a hard key; crossed when it is the item
  // being configured.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  const bool current = link ? (kind == kItemCurrentButton || kind == kItemCurrentHardkey) : kind == kItemCurrentPage;
  int shape = kind;  // 1 device, 2 page, 3 button, 5 hard key
  // A current kind is folded into its plain shape, so the switch needs no cases of its own for it.
  if (!link && kind == kItemCurrentPage) shape = kItemPage;
  if (link && kind == kItemCurrentButton) shape = kItemButton;
  if (link && kind == kItemCurrentHardkey) shape = kItemHardkey;
  switch (shape) {
    case kItemDevice:
      p.setBrush(QColor(0xAA, 0xAA, 0xAA));
      p.drawRoundedRect(3, 1, 9, 14, 2, 2);
      p.drawRect(5, 3, 5, 4);
      break;
    case kItemPage:
      p.setBrush(Qt::white);
      p.drawRect(2, 2, 11, 12);
      p.drawLine(4, 5, 11, 5);
      break;
    case kItemButton:
      p.setBrush(QColor(0x55, 0x55, 0x55));
      p.drawRoundedRect(1, 4, 13, 8, 3, 3);
      break;
    // Hard keys are drawn here, as is any kind without a case above.
    default:
      p.setBrush(QColor(0xAA, 0xAA, 0xAA));
      p.drawEllipse(2, 2, 11, 11);
      break;
  }
  if (current) {
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(2, 2, 13, 13);
  }
  return QIcon(pixmap);
}

// With a null parent the row goes to the top level of the tree; otherwise the tree argument is not
// used. The index is the position in the document's own list, not the row number, because the
// callers skip entries: if folder 0 is skipped, folder 1 becomes row 0 but keeps index 1.
QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, QTreeWidget* tree, const std::string& bytes, int kind,
                         int index, bool link) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, BytesToQString(bytes));
  item->setIcon(0, KindIcon(kind, link));
  item->setData(0, kRoleKind, kind);
  item->setData(0, kRoleIndex, index);
  return item;
}

// A null document and one with Edition::None are treated alike: the trees stay empty and OK does
// nothing.
bool EditionDocument(const CDocBase* doc) { return doc && doc->GetEdition() != Edition::None; }

}  // namespace

CDlgCreateJump::CDlgCreateJump(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Create Jump"));
  m_pTree = MakeTree(this, "1002",
                     tr("You can create a jump from the button you just have selected to a page.\nTo create a jump, "
                        "select a page in the tree view below. You will jump from the button you are configuring "
                        "to this page."));
}

// The tree is filled before the base class handles the event, so a dialog that is shown again
// reflects the document as it is now.
void CDlgCreateJump::showEvent(QShowEvent* event) {
  Trace("CDlgCreateJump::OnInitDialog", 40);
  PopulateTree();
  QDialog::showEvent(event);
}

void CDlgCreateJump::PopulateTree() {
  m_pTree->clear();
  if (!EditionDocument(m_pDocument)) return;
  for (int d = 0; d < m_pDocument->GetNrOfFolders(); ++d) {
    CFolder* device = m_pDocument->GetFolder(d);
    // Skipped folders still count in d, which keeps the stored index valid for GetFolder().
    if (!device || device->GetFolderType() != kFolderDevice) continue;
    QTreeWidgetItem* di = AddItem(nullptr, m_pTree, device->GetFolderName(), kItemDevice, d, false);
    for (int i = 0; i < device->GetNrOfFolders(); ++i) {
      auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(i));
      if (!page || page->GetFolderType() != kFolderPage) continue;
      // The page being configured stays visible but gets another kind, and accept() refuses that
      // kind. This is what keeps a page from being chosen as its own target.
      const bool current = page == m_pCurrent;
      QTreeWidgetItem* pi = AddItem(di, m_pTree, current ? page->GetFolderName() + " (Currently selected)" : page->GetFolderName(),
                                    current ? kItemCurrentPage : kItemPage, i, false);
      // Selects the target chosen before, if there is one. A null m_pPage matches nothing, since
      // page is not null here.
      if (page == m_pPage) m_pTree->setCurrentItem(pi);
    }
    if (device == m_pDevice) di->setExpanded(true);
  }
}

// Closes the dialog only when the selected row leads to a page. On every other path it stays open
// and m_pDevice and m_pPage keep their values.
void CDlgCreateJump::accept() {
  Trace("CDlgCreateJump::OnOK", 10);
  if (!EditionDocument(m_pDocument)) return;
  QTreeWidgetItem* item = m_pTree->currentItem();
  if (!item) return;
  if (item->data(0, kRoleKind).toInt() == kItemPage && item->parent()) {
    // The parent row gives the device and the row itself the page: index 2 on the parent and 4 on
    // the row mean GetFolder(2), then GetFolder(4) on that device.
    CFolder* device = m_pDocument->GetFolder(item->parent()->data(0, kRoleIndex).toInt());
    auto* page = device ? dynamic_cast<CFolderPage*>(device->GetFolder(item->data(0, kRoleIndex).toInt())) : nullptr;
    if (device && page) {
      // Both results are set before the base accept() ends the dialog, so they are ready when the
      // caller regains control.
      m_pDevice = device;
      m_pPage = page;
      QDialog::accept();
      return;
    }
  }
  // Device rows, the current page and rows whose objects can't be fetched end up here.
  tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrSelectPage)), {}, tw4800::ui::Buttons::Ok,
                         tw4800::ui::Icon::Warning);
}

CDlgCreateLink::CDlgCreateLink(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Create Link"));
  m_pTree = MakeTree(this, "1058",
                     tr("You can create a link from the button you just have selected to another one.\nTo create "
                        "this link, select a button in the tree view below. The action list assigned to this "
                        "button will be linked to the button you are configuring."));
}

void CDlgCreateLink::showEvent(QShowEvent* event) {
  Trace("CDlgCreateLink::OnInitDialog", 40);
  PopulateTree();
  QDialog::showEvent(event);
}

// Hard keys sit directly under their device, while buttons sit one level deeper under their page.
// accept() relies on this depth when it climbs to the parents, so the two must change together.
void CDlgCreateLink::PopulateTree() {
  m_pTree->clear();
  if (!EditionDocument(m_pDocument)) return;
  for (int d = 0; d < m_pDocument->GetNrOfFolders(); ++d) {
    CFolder* device = m_pDocument->GetFolder(d);
    if (!device || device->GetFolderType() != kFolderDevice) continue;
    QTreeWidgetItem* di = AddItem(nullptr, m_pTree, device->GetFolderName(), kItemDevice, d, true);
    for (int k = 0; k < device->GetNrOfHardkeys(); ++k) {
      CHardkey* key = device->GetHardkey(k);
      if (!key || !key->IsProgrammable()) continue;
      // The item being configured gets a current kind, which accept() does not take, so it can't
      // be linked to itself.
      const bool current = key == m_pCurrentKey;
      QTreeWidgetItem* ki =
          AddItem(di, m_pTree, current ? key->GetHardkeyName() + " (Currently selected)" : key->GetHardkeyName(),
                  current ? kItemCurrentHardkey : kItemHardkey, k, true);
      if (key == m_pKey) m_pTree->setCurrentItem(ki);
    }
    for (int i = 0; i < device->GetNrOfFolders(); ++i) {
      auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(i));
      if (!page || page->GetFolderType() != kFolderPage) continue;
      // A page row is added even when no button follows. It only groups the buttons and can't be
      // chosen in this dialog.
      QTreeWidgetItem* pi = AddItem(di, m_pTree, page->GetFolderName(), kItemPage, i, true);
      for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
        auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w));
        // Being a CWidgetButton is not enough: one whose widget type is not 0 is left out as well.
        if (!button || button->GetWidgetType() != 0) continue;
        const bool current = button == m_pCurrentButton;
        QTreeWidgetItem* bi =
            AddItem(pi, m_pTree, current ? button->GetLabel() + " (Currently selected)" : button->GetLabel(),
                    current ? kItemCurrentButton : kItemButton, w, true);
        if (button == m_pButton) m_pTree->setCurrentItem(bi);
      }
      // Opens the page and below the device that were set before, so the path to the earlier
      // choice is unfolded.
      if (page == m_pPage) pi->setExpanded(true);
    }
    if (device == m_pDevice) di->setExpanded(true);
  }
}

// Handles the two kinds of target separately, because their rows lie at different depths. Nothing
// is stored until the whole path has been resolved.
void CDlgCreateLink::accept() {
  Trace("CDlgCreateLink::OnOK", 10);
  if (!EditionDocument(m_pDocument)) return;
  QTreeWidgetItem* item = m_pTree->currentItem();
  if (!item) return;
  const int kind = item->data(0, kRoleKind).toInt();
  const int index = item->data(0, kRoleIndex).toInt();
  if (kind == kItemButton && item->parent() && item->parent()->parent()) {
    // Three indices lead to a button: the grandparent gives the device, the parent the page and
    // the row the widget. A null at one step makes the following ones null too, so testing the
    // button covers all three.
    CFolder* device = m_pDocument->GetFolder(item->parent()->parent()->data(0, kRoleIndex).toInt());
    auto* page = device ? dynamic_cast<CFolderPage*>(device->GetFolder(item->parent()->data(0, kRoleIndex).toInt())) : nullptr;
    auto* button = page ? dynamic_cast<CWidgetButton*>(page->GetWidget(index)) : nullptr;
    if (button) {
      // The link type tells the caller whether this OK has set m_pButton or m_pKey.
      m_nLinkType = kLinkButton;
      m_pDevice = device;
      m_pPage = page;
      m_pButton = button;
      QDialog::accept();
      return;
    }
  } else if (kind == kItemHardkey && item->parent()) {
    // A hard key has no page above it, so its parent row is already the device.
    CFolder* device = m_pDocument->GetFolder(item->parent()->data(0, kRoleIndex).toInt());
    CHardkey* key = device ? device->GetHardkey(index) : nullptr;
    if (key) {
      m_nLinkType = kLinkHardkey;
      m_pDevice = device;
      m_pKey = key;
      QDialog::accept();
      return;
    }
  }
  tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrSelectButton)), {}, tw4800::ui::Buttons::Ok,
                         tw4800::ui::Icon::Warning);
}

}  // namespace tw4800::props
