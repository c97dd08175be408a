/*
 * Shows the document's folders and pages as a two-level tree and turns input on it into
 * selections, opened pages and edits. Items hold no model pointers: each stores its kind and an
 * index, from which FolderOf, PageOf and FindItem look up the object, so the indices must match
 * the document. A change of the current item runs OnSelchanged, which fills the application
 * selection unless m_bPopulating is set. Edits go through CTreeEditing to ApplyEdit, which
 * rebuilds the tree, while renames arrive in OnUpdate and change only texts.
 */
#include "views/TreeViewTW4800.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>

#include <set>

#include "app/CommandTable.h"
#include "core/Registry.h"
#include "core/TraceLog.h"
#include "dialogs/DlgWarningDO.h"
#include "docview/FrameBase.h"
#include "editing/DeviceFontText.h"
#include "editing/EditingContext.h"
#include "editing/IPropertiesSheet.h"
#include "model/Folder.h"
#include "res/Resources.h"
#include "dialogs/DeviceKeyboard.h"
#include "views/ScrollViewTW4800.h"

using tw4800::editor::Trace;
using namespace tw4800::editing;

namespace {
QString toQt(const std::string& bytes) { return tw4800::props::BytesToQString(bytes); }
std::string hardkeysText(const std::string& folderName) {
  return tw4800::res::FormatResourceString(kStrHardButtonsFor, folderName);
}
}  // namespace

CTreeViewTW4800::CTreeViewTW4800(CFrameBase* frame, CEditingContext& context, QWidget* parent)
    : QTreeWidget(parent), CQtView(frame), m_context(context) {
  Trace("CTreeViewTW4800::CTreeViewTW4800", 40);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setAcceptDrops(false);
  setIconSize(QSize(16, 16));
  setFont(DeviceFont());
  // Bound to the current item and not to clicks, so keyboard moves and SetSelection calls from
  // code update the application selection too.
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnSelchanged(); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { OnDblclk(item); });
}

// Keeps OnSelchanged from touching the selection if the current item changes during teardown.
CTreeViewTW4800::~CTreeViewTW4800() { m_bPopulating = true; }

CDocTW4800* CTreeViewTW4800::GetDocument() const { return dynamic_cast<CDocTW4800*>(CView::GetDocument()); }

// Gives -1 for no item, which matches no kind, so callers can compare the result without a null
// test.
int CTreeViewTW4800::ImageOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kRoleImage).toInt() : -1;
}

// The new item belongs to nobody until the caller adds it to the tree or to a parent item.
QTreeWidgetItem* CTreeViewTW4800::MakeItem(const std::string& text, int image, int data) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, toQt(text));
  // The icon ids do not follow the order of the kinds: a device (1) takes 140 and a device page
  // (2) takes 139.
  item->setIcon(0, CResources::Icon(image == 0 ? 138 : image == 1 ? 140 : image == 2 ? 139 : image == 3 ? 141 : 142));
  item->setData(0, kRoleImage, image);
  item->setData(0, kRoleData, data);
  return item;
}

// The hard-keys item goes in first, and ResetData, SetHardkeysText and ApplyEdit rely on finding
// it as child 0. Each page stores its index i in the folder, not its row: the page at index 0 is
// child 1. If an entry is skipped, the indices of the pages after it are still right.
void CTreeViewTW4800::AddFolderChildren(QTreeWidgetItem* item, CFolder* folder, int pageImage) {
  item->addChild(MakeItem(hardkeysText(folder->GetFolderName()), 3, 0));
  for (int i = 0; i < folder->GetNrOfFolders(); ++i) {
    CFolder* child = folder->GetFolder(i);
    if (child && child->GetFolderType() == kFolderPage) item->addChild(MakeItem(child->GetFolderName(), pageImage, i));
  }
}

void CTreeViewTW4800::PopulateTree() {
  Trace("CTreeViewTW4800::PopulateTree", 40);
  // Clearing and refilling can change the current item. With the flag set, OnSelchanged ignores
  // that, so the application selection stays as it was and the caller chooses what to select next.
  m_bPopulating = true;
  clear();
  CDocTW4800* doc = GetDocument();
  if (doc) {
    for (int f = 0; f < doc->GetNrOfFolders(); ++f) {
      CFolder* folder = doc->GetFolder(f);
      if (!folder) continue;
      if (folder->GetFolderType() == kFolderHome) {
        QTreeWidgetItem* item = MakeItem(folder->GetFolderName(), 0, f);
        // The home goes to the top wherever it stands in the document. With a device at index 0
        // and the home at 1, the rows read home, device and their data 1, 0.
        insertTopLevelItem(0, item);
        AddFolderChildren(item, folder, 4);
      } else if (folder->GetFolderType() == kFolderDevice) {
        QTreeWidgetItem* item = MakeItem(folder->GetFolderName(), 1, f);
        addTopLevelItem(item);
        AddFolderChildren(item, folder, 2);
      }
    }
  }
  m_bPopulating = false;
}

void CTreeViewTW4800::PopulateHome() {
  Trace("CTreeViewTW4800::PopulateHome", 40);
  CDocTW4800* doc = GetDocument();
  QTreeWidgetItem* home = nullptr;
  for (int i = 0; i < topLevelItemCount() && !home; ++i)
    if (ImageOf(topLevelItem(i)) == 0) home = topLevelItem(i);
  if (!home || !doc) return;
  // Must be read before the children are deleted. The hard-keys item counts as inside as well.
  const bool wasCurrentInside = currentItem() && currentItem()->parent() == home;
  m_bPopulating = true;
  // takeChildren only detaches the items, so they have to be deleted here.
  qDeleteAll(home->takeChildren());
  for (int f = 0; f < doc->GetNrOfFolders(); ++f)
    if (CFolder* folder = doc->GetFolder(f); folder && folder->GetFolderType() == kFolderHome) {
      AddFolderChildren(home, folder, 4);
      break;
    }
  m_bPopulating = false;
  // A selected home page went with the old items: the home item takes the selection.
  if (wasCurrentInside) SetSelection(home);
}

void CTreeViewTW4800::SelectRoot() {
  Trace("CTreeViewTW4800::SelectRoot", 40);
  // Row 0 is the home if the document has one, because PopulateTree puts it there; otherwise it is
  // the first device.
  if (topLevelItemCount() > 0) SetSelection(topLevelItem(0));
}

void CTreeViewTW4800::ExpandAll() { expandAll(); }
void CTreeViewTW4800::CollapseAll() { collapseAll(); }

// Walks rows and folders side by side and updates the stored indices without rebuilding, so
// expansion and selection survive.
void CTreeViewTW4800::ResetData() {
  Trace("CTreeViewTW4800::ResetData", 40);
  CDocTW4800* doc = GetDocument();
  if (!doc) return;
  for (int n = 0; n < topLevelItemCount() && n < doc->GetNrOfFolders(); ++n) {
    QTreeWidgetItem* item = topLevelItem(n);
    CFolder* folder = doc->GetFolder(n);
    if (!folder || (folder->GetFolderType() != kFolderHome && folder->GetFolderType() != kFolderDevice)) continue;
    // A row is renumbered only if its text equals the name of the folder at the same position;
    // otherwise it keeps its old index.
    if (item->text(0) == toQt(folder->GetFolderName())) item->setData(0, kRoleData, n);
    // Child 0 is the hard-keys item, so page i is compared with child i + 1. With the children
    // hard keys, A and B, i runs over 0 and 1, and A gets 0 and B gets 1.
    for (int i = 0; i + 1 < item->childCount() && i < folder->GetNrOfFolders(); ++i) {
      QTreeWidgetItem* child = item->child(i + 1);
      CFolder* page = folder->GetFolder(i);
      if (page && page->GetFolderType() == kFolderPage && child->text(0) == toQt(page->GetFolderName()))
        child->setData(0, kRoleData, i);
    }
  }
}

// Meant for top-level items only. The data of a page item counts within its parent, so here it
// would lead to an unrelated folder.
CFolder* CTreeViewTW4800::FolderOf(const QTreeWidgetItem* item) const {
  CDocTW4800* doc = GetDocument();
  if (!doc || !item) return nullptr;
  return doc->GetFolder(item->data(0, kRoleData).toInt());
}

// Null for a top-level item or when the index does not lead to a page. A hard-keys item carries
// data 0 and would give its parent's first entry, so callers check the kind first.
CFolderPage* CTreeViewTW4800::PageOf(const QTreeWidgetItem* item) const {
  if (!item || !item->parent()) return nullptr;
  CFolder* parent = FolderOf(item->parent());
  if (!parent) return nullptr;
  return dynamic_cast<CFolderPage*>(parent->GetFolder(item->data(0, kRoleData).toInt()));
}

// Called without a parent it walks the top level, then calls itself for each folder item, passing
// the folder whose indices the children use. The folder argument is only compared by address and
// never read. Hard-keys items never match.
QTreeWidgetItem* CTreeViewTW4800::FindItem(const CFolder* folder, QTreeWidgetItem* parent, CFolder* parentFolder) const {
  CDocTW4800* doc = GetDocument();
  if (!doc || !folder) return nullptr;
  const int count = parent ? parent->childCount() : topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = parent ? parent->child(i) : topLevelItem(i);
    const int image = ImageOf(item);
    if (image == 0 || image == 1) {
      CFolder* f = doc->GetFolder(item->data(0, kRoleData).toInt());
      if (f == folder) return item;
      if (item->childCount() > 0)
        if (QTreeWidgetItem* found = FindItem(folder, item, f)) return found;
    } else if ((image == 2 || image == 4) && parentFolder &&
               parentFolder->GetFolder(item->data(0, kRoleData).toInt()) == folder) {
      return item;
    }
  }
  return nullptr;
}

void CTreeViewTW4800::SetSelection(QTreeWidgetItem* item) {
  setCurrentItem(item);
  // Removes the highlight as well, so no row still looks selected once there is no current item.
  if (!item) clearSelection();
}

// For page and hard-keys items, folder is the folder that owns them; page is filled only for the
// two page kinds. With no current item the result is a default TreeItem.
TreeItem CTreeViewTW4800::SelectedTreeItem() const {
  TreeItem t;
  QTreeWidgetItem* item = currentItem();
  if (!item) return t;
  switch (ImageOf(item)) {
    case 0: t.kind = TreeItemKind::Home; t.folder = FolderOf(item); break;
    case 1: t.kind = TreeItemKind::Device; t.folder = FolderOf(item); break;
    case 2: t.kind = TreeItemKind::DevicePage; t.folder = FolderOf(item->parent()); t.page = PageOf(item); break;
    case 3: t.kind = TreeItemKind::Hardkeys; t.folder = FolderOf(item->parent()); break;
    case 4: t.kind = TreeItemKind::HomePage; t.folder = FolderOf(item->parent()); t.page = PageOf(item); break;
    default: break;
  }
  return t;
}

// Translates the current item into the application selection: first the object goes into its
// holder, then the kind is set. No current item means nothing is selected.
void CTreeViewTW4800::OnSelchanged() {
  if (m_bPopulating) return;
  Trace("CTreeViewTW4800::OnSelchanged", 10);
  CDocTW4800* doc = GetDocument();
  if (!doc) return;
  CCeSelection& sel = m_context.Selection();
  QTreeWidgetItem* item = currentItem();
  if (!item) {
    sel.UnSelectAll();
    return;
  }
  int kind = 0;
  switch (ImageOf(item)) {
    case 0:
      sel.Home().SetFolderHome(FolderOf(item));
      kind = kSelTreeHome;
      break;
    case 1:
      sel.Device().SetFolderDevice(dynamic_cast<CFolderDevice*>(FolderOf(item)));
      kind = kSelTreeDevice;
      break;
    case 2:
      if (CFolderPage* page = PageOf(item)) {
        sel.Page().SetFolderPage(page);
        // The page was chosen in the tree and not on the canvas, so no page view goes with it.
        sel.Page().SetViewPage(nullptr);
      }
      kind = kSelTreePage;
      break;
    case 3: {
      QTreeWidgetItem* parent = item->parent();
      if (!parent) return;
      // Home and device hard keys share one selection kind, so the holders tell them apart: one is
      // filled and the other cleared. CDocCommands reads the home holder in this way for its
      // command state.
      if (ImageOf(parent) == 0) {
        sel.Home().SetFolderHome(FolderOf(parent));
        sel.Device().Clear();
      } else {
        sel.Home().Clear();
        sel.Device().SetFolderDevice(dynamic_cast<CFolderDevice*>(FolderOf(parent)));
      }
      kind = kSelTreeHardkeys;
      break;
    }
    case 4:
      // Only the kind is recorded for a home page; the page itself is not put into the selection.
      kind = kSelTreeOverview;
      break;
    default:
      return;
  }
  // Comes after the holders are filled, so that whoever reads the kind finds the matching objects.
  sel.SetSelection(kind, doc);
}

void CTreeViewTW4800::mousePressEvent(QMouseEvent* event) {
  Trace("CTreeViewTW4800::OnLButtonDown", 10);
  Activate();
  // The canvas drops its selection (and with it the tree's), then the click selects its item.
  if (GetDocument() && m_pCanvas) m_pCanvas->ClearFromTreeClick();
  // With the tree's selection dropped first, a click on the item that was selected before is a
  // change again and refills the application selection.
  QTreeWidget::mousePressEvent(event);
}

void CTreeViewTW4800::focusInEvent(QFocusEvent* event) {
  Activate();
  QTreeWidget::focusInEvent(event);
}

void CTreeViewTW4800::OnViewOpenpage() {
  Trace("CTreeViewTW4800::OnViewOpenpage", 10);
  QTreeWidgetItem* item = currentItem();
  if (!item || !GetDocument() || !m_pCanvas) return;
  const int image = ImageOf(item);
  if (image == 2) {
    m_pCanvas->OpenPage(PageOf(item));
  } else if (image == 4) {
    // Overview pages are regenerated at every save: the warning comes first while it is wanted,
    // and the page opens however it was closed.
    CFolderPage* page = PageOf(item);
    // The warning may run its own event loop, so the view, the document and the canvas are all
    // checked again after it.
    QPointer<CTreeViewTW4800> self(this);
    tw4800::props::CDlgWarningDO::ShowIfWanted(window());
    if (self && GetDocument() && m_pCanvas && page) m_pCanvas->OpenPage(page);
  }
}

void CTreeViewTW4800::OnDblclk(QTreeWidgetItem* item) {
  Trace("CTreeViewTW4800::OnDblclk", 10);
  if (!item) return;
  const int image = ImageOf(item);
  if (image == 2 || image == 4) {
    // Opens the current item, which the press of the double-click has already set to this one.
    OnViewOpenpage();
  } else if (image == 3) {
    // A hard-keys item opens the closed properties sheet on the keys; an open one stays as it is.
    const IPropertiesSheet* sheet = m_context.PropertiesSheet();
    if ((!sheet || !sheet->IsOpen()) && GetFrame()) GetFrame()->RunMainFrameCommand(kCmdViewProperties);
  }
}

void CTreeViewTW4800::OnToolsDefBrand() {
  Trace("CTreeViewTW4800::OnToolsDefBrand", 10);
  const TreeItem selected = SelectedTreeItem();
  // Besides being a device, the item must be the one TreeItemFor gives for its folder in this
  // document; otherwise nothing opens.
  if (selected.kind != TreeItemKind::Device ||
      TreeItemFor(GetDocument(), selected.folder) != selected)
    return;
  const IPropertiesSheet* sheet = m_context.PropertiesSheet();
  if ((!sheet || !sheet->IsOpen()) && GetFrame())
    GetFrame()->RunMainFrameCommand(kCmdViewProperties);
  // Fetched again because the command above may have opened the sheet. If it is still closed, the
  // tab request is dropped.
  if (IPropertiesSheet* open = m_context.PropertiesSheet(); open && open->IsOpen())
    open->SetActiveTab(kTabSettings);
}

void CTreeViewTW4800::OnInitialUpdate() {
  Trace("CTreeViewTW4800::OnInitialUpdate", 40);
  PopulateTree();
}

void CTreeViewTW4800::SetItemText(QTreeWidgetItem* item, const std::string& text) {
  if (item) item->setText(0, toQt(text));
}

// The hard-keys text contains the folder's name, so a rename has to update this child along with
// the folder item.
void CTreeViewTW4800::SetHardkeysText(QTreeWidgetItem* folderItem, const std::string& folderName) {
  if (folderItem && folderItem->childCount() > 0) folderItem->child(0)->setText(0, toQt(hardkeysText(folderName)));
}

void CTreeViewTW4800::OnUpdate(CView*, long hint, void* object) {
  Trace("CTreeViewTW4800::OnUpdate", 40);
  CCeSelection& sel = m_context.Selection();
  QTreeWidgetItem* current = currentItem();
  // This hint does not use the object argument: what was renamed is taken from the current
  // selection.
  if (hint == kHintLabel) {
    switch (sel.GetSelection()) {
      case kSelPageBody:
      case kSelPageCaption:
        // The rename came from the canvas, so the item has to be searched for by its page. Only
        // device pages take the new text.
        if (CFolderPage* page = sel.Page().GetFolderPage())
          if (QTreeWidgetItem* item = FindItem(page); item && ImageOf(item) == 2) SetItemText(item, page->GetFolderName());
        break;
      case kSelTreePage:
        if (current && ImageOf(current) == 2 && sel.Page().GetFolderPage())
          SetItemText(current, sel.Page().GetFolderPage()->GetFolderName());
        break;
      case kSelTreeDevice:
        if (current && ImageOf(current) == 1 && sel.Device().GetFolderDevice()) {
          SetItemText(current, sel.Device().GetFolderDevice()->GetFolderName());
          SetHardkeysText(current, sel.Device().GetFolderDevice()->GetFolderName());
        }
        break;
      case kSelTreeHardkeys:
        // With a device's hard keys selected, the rename concerns the device, so the parent item
        // is updated together with this one.
        if (current && ImageOf(current) == 3 && current->parent() && ImageOf(current->parent()) == 1 &&
            sel.Device().GetFolderDevice()) {
          SetItemText(current->parent(), sel.Device().GetFolderDevice()->GetFolderName());
          SetHardkeysText(current->parent(), sel.Device().GetFolderDevice()->GetFolderName());
        }
        break;
      default:
        break;
    }
  } else if (hint == tw4800::editing::kHintUndoPageName) {
    // The sender must pass the address as a CFolder pointer, since a cast from void* cannot adjust
    // a pointer to a derived class.
    auto* page = static_cast<CFolder*>(object);
    if (QTreeWidgetItem* item = FindItem(page)) SetItemText(item, page->GetFolderName());
  } else if (hint == tw4800::editing::kHintUndoDeviceName) {
    auto* device = static_cast<CFolder*>(object);
    // Found by address, so an undone rename shows up whatever is selected at the time.
    if (QTreeWidgetItem* item = FindItem(device)) {
      SetItemText(item, device->GetFolderName());
      SetHardkeysText(item, device->GetFolderName());
    }
  }
}

void CTreeViewTW4800::ApplyEdit(const TreeEditResult& result) {
  // An edit that changed nothing leaves the items, their expansion and the selection alone.
  if (!result.changed) return;
  // Rebuild from the model, keep what was expanded, then select the item the edit chose.
  std::set<const CFolder*> expanded;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isExpanded()) expanded.insert(FolderOf(topLevelItem(i)));
  PopulateTree();
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (expanded.count(FolderOf(topLevelItem(i)))) topLevelItem(i)->setExpanded(true);
  const TreeItem& s = result.select;
  QTreeWidgetItem* target = nullptr;
  // All old items were deleted by the rebuild, so the target is looked up afresh from the model
  // objects in the result.
  if (s.kind == TreeItemKind::DevicePage || s.kind == TreeItemKind::HomePage) target = FindItem(s.page);
  else if (s.kind == TreeItemKind::Hardkeys) {
    if (QTreeWidgetItem* f = FindItem(s.folder); f && f->childCount() > 0) target = f->child(0);
  } else if (s.kind != TreeItemKind::None) {
    target = FindItem(s.folder);
  }
  if (target) {
    // Opens the branch so that the selected child can be seen.
    if (target->parent()) target->parent()->setExpanded(true);
    SetSelection(target);
  } else {
    SetSelection(nullptr);
  }
  // The selection follows the new item even when the tree's current item did not change.
  OnSelchanged();
}

bool CTreeViewTW4800::HasCommand(unsigned id) const {
  switch (id) {
    case kCmdEditCut:
    case kCmdEditCopy:
    case kCmdEditPaste:
    case kCmdEditDelete:
    case kCmdInsertDevice:
    case kCmdInsertPage:
    case kCmdViewOpenPage:
    case kCmdToolsDefBrand:
      return true;
    default:
      return false;
  }
}

// Claims every id that HasCommand lists, even when there is no document to act on. The selected
// item is described before the edit runs, and ApplyEdit takes the new selection from the edit's
// result.
bool CTreeViewTW4800::OnCommand(unsigned id) {
  CDocTW4800* doc = GetDocument();
  if (!HasCommand(id)) return false;
  if (!doc) return true;
  CTreeEditing editing(m_context, doc);
  const TreeItem selected = SelectedTreeItem();
  switch (id) {
    case kCmdEditCut: ApplyEdit(editing.Cut(selected)); break;
    // Copying leaves the document as it is, so there is no result to apply and the tree is not
    // rebuilt.
    case kCmdEditCopy: editing.Copy(selected); break;
    case kCmdEditPaste: ApplyEdit(editing.Paste(selected)); break;
    case kCmdEditDelete: ApplyEdit(editing.Delete(selected)); break;
    case kCmdInsertDevice: ApplyEdit(editing.InsertDevice(selected)); break;
    case kCmdInsertPage: ApplyEdit(editing.InsertPage(selected)); break;
    case kCmdViewOpenPage: OnViewOpenpage(); break;
    case kCmdToolsDefBrand: OnToolsDefBrand(); break;
    default: break;
  }
  return true;
}
