/*
 * Turns a tree selection into edits of the document's two-level model, where top folders hold
 * pages, and hands back the item to select next. Each edit first looks the selected pointers up in
 * the document, then changes the model, marks the document modified and builds a TreeItem for the
 * result. Cut is Copy followed by Delete, and Paste takes a copy from the context's clipboard and
 * feeds it through the same insert methods as a new device or page. A default-constructed
 * TreeEditResult is the answer whenever an edit is refused.
 */
#include "editing/TreeEditing.h"

#include <memory>

#include "EditTrace.h"
#include "ModelLookup.h"
#include "editing/EditingContext.h"
#include "editing/EditingDefaults.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

namespace tw4800::editing {

namespace {

// Compares addresses only and never dereferences the folder, so callers can test a pointer from a
// selection here before they use it. A null document or folder gives -1, the same as not found.
int IndexOfTopFolder(const CDocBase* doc, const CFolder* folder) {
  if (!doc || !folder) return -1;
  for (int i = 0; i < doc->GetNrOfFolders(); ++i)
    if (doc->GetFolder(i) == folder) return i;
  return -1;
}

int IndexOfChild(const CFolder* parent, const CFolder* child) {
  if (!parent || !child) return -1;
  for (int i = 0; i < parent->GetNrOfFolders(); ++i)
    if (parent->GetFolder(i) == child) return i;
  return -1;
}

bool IsHome(const CFolder* folder) { return folder && folder->GetFolderType() == kFolderHome; }

TreeItem ItemForTop(CFolder* folder) {
  if (!folder) return {};
  return {IsHome(folder) ? TreeItemKind::Home : TreeItemKind::Device, folder, nullptr};
}

// The cast makes the result empty for a child that is not a CFolderPage, so a filled item from
// here has a non-null page.
TreeItem ItemForPage(CFolder* parent, CFolder* page) {
  auto* p = dynamic_cast<CFolderPage*>(page);
  if (!parent || !p) return {};
  return {IsHome(parent) ? TreeItemKind::HomePage : TreeItemKind::DevicePage, parent, p};
}

std::unique_ptr<CFolderDevice> NewDevice() {
  auto device = std::make_unique<CFolderDevice>();
  device->SetFolderType(kFolderDevice);
  device->SetFolderName(kNewDeviceName);
  device->SetPosition(0, 0);
  device->SetDimension(kNewFolderWidth, kNewFolderHeight);
  return device;
}

std::unique_ptr<CFolderPage> NewPage() {
  auto page = std::make_unique<CFolderPage>();
  page->SetFolderType(kFolderPage);
  page->SetFolderName(kNewPageName);
  page->SetPosition(0, 0);
  page->SetDimension(kNewFolderWidth, kNewFolderHeight);
  page->SetMaxNrOfWidgets(kNewPageMaxWidgets);
  return page;
}

}  // namespace

// Searches top folders and their direct children, no deeper. The item is built from the document's
// own non-const pointers, not from the const argument, which serves only as a search key.
TreeItem TreeItemFor(const CDocBase* document, const CFolder* folder) {
  if (!document || !folder) return {};
  for (int i = 0; i < document->GetNrOfFolders(); ++i) {
    CFolder* top = document->GetFolder(i);
    if (!top) continue;
    if (top == folder) return ItemForTop(top);
    const int child = IndexOfChild(top, folder);
    if (child >= 0) return ItemForPage(top, top->GetFolder(child));
  }
  return {};
}

CTreeEditing::CTreeEditing(CEditingContext& context, CDocBase* document)
    : m_context(context), m_pDocument(document) {}

TreeEditResult CTreeEditing::InsertDevice(const TreeItem& selected, CFolderDevice* given) {
  Trace("CTreeViewTW4800::InsertDevice");
  return AddDevice(selected, given);
}

// Takes ownership of the given device on every path: if the insert is refused, the unique_ptr
// destroys it, so the caller must not touch its pointer unless the result says changed. A null
// argument means a default device is created.
TreeEditResult CTreeEditing::AddDevice(const TreeItem& selected, CFolderDevice* given) {
  std::unique_ptr<CFolderDevice> device(given);
  if (!m_pDocument) return {};
  if (!device) device = NewDevice();
  CFolderDevice* raw = device.get();
  const int at = (selected.kind == TreeItemKind::Home || selected.kind == TreeItemKind::Device)
                     ? IndexOfTopFolder(m_pDocument, selected.folder)
                     : -1;
  // With the top folder at index 1 selected, the new device goes in at index 2, directly after it.
  // Any other selection, a page included, leaves -1 and appends at the end.
  if (at >= 0) {
    Trace("CTreeViewTW4800::AddNewDeviceAtEnd(HTREEITEM, CFolderDevice, int)");
    if (!m_pDocument->InserFolderAt(at + 1, raw)) return {};
  } else {
    Trace("CTreeViewTW4800::AddNewDeviceAtEnd(CFolderDevice)");
    if (m_pDocument->AddFolder(raw) < 0) return {};
  }
  device.release();  // the document owns it now
  m_pDocument->SetModified(true);
  return {true, ItemForTop(raw)};
}

// Owns the given page from the start, as AddDevice does with a device, so each early return
// destroys it.
TreeEditResult CTreeEditing::InsertPage(const TreeItem& selected, CFolderPage* given) {
  Trace("CTreeViewTW4800::InsertPage", 10);
  std::unique_ptr<CFolderPage> page(given);
  if (!m_pDocument) return {};
  CFolder* device = selected.folder;
  // The lookup must come first: IsHome dereferences the folder, which is only done once the
  // document is known to hold it. Home takes no new pages.
  if (IndexOfTopFolder(m_pDocument, device) < 0 || IsHome(device)) return {};
  if (!page) page = NewPage();
  CFolderPage* raw = page.get();
  switch (selected.kind) {
    case TreeItemKind::Device:
      Trace("CTreeViewTW4800::AddNewPageAtEnd(HTREEITEM, CFolderPage)");
      if (device->AddFolder(raw) < 0) return {};
      break;
    case TreeItemKind::DevicePage: {
      Trace("CTreeViewTW4800::AddNewPageAtEnd(HTREEITEM, CFolderPage, int)");
      const int index = IndexOfChild(device, selected.page);
      if (index < 0 || !device->InserFolderAt(index + 1, raw)) return {};
      break;
    }
    // A Hardkeys item has no page to insert after, so the new page goes in at index 0, ahead of
    // the device's existing pages.
    case TreeItemKind::Hardkeys:
      Trace("CTreeViewTW4800::AddNewPageAtEnd(HTREEITEM, CFolderPage, int)");
      if (!device->InserFolderAt(0, raw)) return {};
      break;
    default:
      return {};
  }
  // Reached only after the device has accepted the page; releasing earlier would leak it on a
  // refused insert.
  page.release();
  m_pDocument->SetModified(true);
  return {true, ItemForPage(device, raw)};
}

// Asks for confirmation only when the device or page is linked, and any answer but yes leaves the
// model as it was.
TreeEditResult CTreeEditing::Delete(const TreeItem& selected) {
  Trace("CTreeViewTW4800::OnEditDelete", 10);
  if (!m_pDocument) return {};
  if (selected.kind == TreeItemKind::Device) {
    CFolder* device = selected.folder;
    const int index = IndexOfTopFolder(m_pDocument, device);
    if (index < 0 || IsHome(device)) return {};
    if (device->IsLinked() > 0) {
      if (ui::messageBox(std::string(res::ResourceString(kStrDeviceLinked)), {}, ui::Buttons::YesNo,
                         ui::Icon::Warning) != ui::kYes)
        return {};
      if (auto* d = dynamic_cast<CFolderDevice*>(device)) d->ClearLinks();
    }
    // The next selection, read from the model before the deletion.
    TreeItem next;
    // Prefers the following folder, then the preceding one. With three folders, deleting index 1
    // selects the one at index 2, while deleting index 2 fails the test 3 < 3 and selects index 1.
    // A sole folder leaves the item empty.
    if (index + 1 < m_pDocument->GetNrOfFolders())
      next = ItemForTop(m_pDocument->GetFolder(index + 1));
    else if (index > 0)
      next = ItemForTop(m_pDocument->GetFolder(index - 1));
    // Must precede RemoveFolder, so that the context is given the pointer while the device is
    // still in the document.
    m_context.ForgetModelObject(device);
    if (!m_pDocument->RemoveFolder(index)) return {};
    m_pDocument->SetModified(true);
    return {true, next};
  }
  if (selected.kind == TreeItemKind::DevicePage) {
    CFolder* device = selected.folder;
    if (IndexOfTopFolder(m_pDocument, device) < 0) return {};
    // Confirms that the page belongs to this device before IsLinked dereferences it.
    const int index = IndexOfChild(device, selected.page);
    if (index < 0) return {};
    CFolderPage* page = selected.page;
    if (page->IsLinked() > 0) {
      if (ui::messageBox(std::string(res::ResourceString(kStrPageLinked)), {}, ui::Buttons::YesNo,
                         ui::Icon::Warning) != ui::kYes)
        return {};
      page->ClearLinks(device);
    }
    // Same choice as for devices, except that deleting the last remaining page falls back to the
    // device itself.
    TreeItem next;
    if (index + 1 < device->GetNrOfFolders())
      next = ItemForPage(device, device->GetFolder(index + 1));
    else if (index > 0)
      next = ItemForPage(device, device->GetFolder(index - 1));
    else
      next = ItemForTop(device);
    m_context.ForgetModelObject(page);
    if (!device->RemoveFolder(index)) return {};
    m_pDocument->SetModified(true);
    return {true, next};
  }
  return {};
}

// Changes the clipboard only after the selection has passed its checks, so a refused copy keeps
// the earlier contents.
bool CTreeEditing::Copy(const TreeItem& selected) {
  Trace("CTreeViewTW4800::OnEditCopy", 10);
  if (!m_pDocument) return false;
  CClipboard& clip = m_context.Clipboard();
  if (selected.kind == TreeItemKind::Device) {
    if (IndexOfTopFolder(m_pDocument, selected.folder) < 0) return false;  // before any use
    auto* device = dynamic_cast<CFolderDevice*>(selected.folder);
    if (!device || IsHome(device)) return false;
    clip.SetClipboardType(kClipDevice);
    clip.SetFolderDevice(m_pDocument, device);
    return true;
  }
  if (selected.kind == TreeItemKind::DevicePage) {
    if (IndexOfTopFolder(m_pDocument, selected.folder) < 0 ||
        IndexOfChild(selected.folder, selected.page) < 0)
      return false;
    clip.SetClipboardType(kClipPage);
    clip.SetFolderPage(m_pDocument, selected.page);
    return true;
  }
  return false;
}

// A failed copy stops the deletion. If the user then declines the link warning in Delete, the
// clipboard still holds the new copy although nothing was removed.
TreeEditResult CTreeEditing::Cut(const TreeItem& selected) {
  Trace("CTreeViewTW4800::OnEditCut", 10);
  if (!Copy(selected)) return {};
  return Delete(selected);
}

TreeEditResult CTreeEditing::Paste(const TreeItem& selected) {
  Trace("CTreeViewTW4800::OnEditPaste", 10);
  if (!m_pDocument) return {};
  CClipboard& clip = m_context.Clipboard();
  switch (clip.GetClipboardType()) {
    case kClipDevice: {
      std::unique_ptr<CFolderDevice> copy = clip.GetFolderDevice(m_pDocument);
      if (!copy) return {};
      CFolderDevice* raw = copy.get();
      // The insert takes ownership here, so raw may be used afterwards only if the result says
      // changed; otherwise the device has already been destroyed. Hardkeys are pasted after the
      // insert, once the device is part of the document.
      TreeEditResult result = InsertDevice(selected, copy.release());
      if (result.changed) clip.PasteHardkeys(m_pDocument, raw);
      return result;
    }
    case kClipPage: {
      std::unique_ptr<CFolderPage> copy = clip.GetFolderPage(m_pDocument);
      if (!copy) return {};
      return InsertPage(selected, copy.release());
    }
    default:
      return {};
  }
}

bool CTreeEditing::CanDelete(const TreeItem& selected) {
  return selected.kind == TreeItemKind::Device || selected.kind == TreeItemKind::DevicePage;
}

bool CTreeEditing::CanCopy(const TreeItem& selected) { return CanDelete(selected); }

bool CTreeEditing::CanPaste(const TreeItem& selected) const {
  switch (m_context.Clipboard().GetClipboardType()) {
    case kClipDevice:
      return m_pDocument != nullptr;
    case kClipPage:
      // Mirrors the selections InsertPage accepts. A null document needs no test of its own
      // because IndexOfTopFolder then returns -1, which also keeps IsHome from being reached.
      return (selected.kind == TreeItemKind::Device || selected.kind == TreeItemKind::DevicePage ||
              selected.kind == TreeItemKind::Hardkeys) &&
             IndexOfTopFolder(m_pDocument, selected.folder) >= 0 && !IsHome(selected.folder);
    default:
      return false;
  }
}

}  // namespace tw4800::editing
