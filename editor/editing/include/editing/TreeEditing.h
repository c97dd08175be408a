// The editing commands of the configuration tree (insert, copy, cut, paste and delete of
// devices and pages) on the model. The tree widget describes its selected item with a
// TreeItem; each command returns whether the model changed and which item to select next,
// read from the model after the change (never from old item data). The tree then rebuilds
// or updates its items from the model.
#pragma once

class CDocBase;
class CFolder;
class CFolderDevice;
class CFolderPage;

namespace tw4800::editing {

class CEditingContext;

// The tree's item kinds (its image numbers).
enum class TreeItemKind {
  None = -1,
  Home = 0,
  Device = 1,
  DevicePage = 2,
  Hardkeys = 3,
  HomePage = 4
};

struct TreeItem {
  TreeItemKind kind = TreeItemKind::None;
  // The top-level folder of the item (home or device; for a page or hard-keys item the folder
  // that holds it).
  CFolder* folder = nullptr;
  CFolderPage* page = nullptr;  // device-page and home-page items

  bool operator==(const TreeItem&) const = default;
};

struct TreeEditResult {
  bool changed = false;  // the model changed (the document is marked modified)
  TreeItem select;       // the item to select now (kind None: keep the selection)
};

// The item that shows `folder` (a top-level folder or a page) in `document`; kind None when
// the document does not hold it.
TreeItem TreeItemFor(const CDocBase* document, const CFolder* folder);

class CTreeEditing {
 public:
  CTreeEditing(CEditingContext& context, CDocBase* document);

  // Inserts a new device ("New Device", 100 x 129), or the given one: right after a selected
  // home or device item, else as the last device. The document gives it the edition's hard
  // keys. Takes ownership of `device` (deleted when it cannot be inserted).
  TreeEditResult InsertDevice(const TreeItem& selected, CFolderDevice* device = nullptr);
  // Inserts a new page ("New Page", 100 x 129, at most 50 buttons), or the given one: last page
  // of a selected device, right after a selected device page, first page for a device's
  // hard-keys item; nothing for home items. Takes ownership of `page`.
  TreeEditResult InsertPage(const TreeItem& selected, CFolderPage* page = nullptr);
  // Deletes the selected device or page (asking first when buttons link to it; the links are
  // cleared on Yes). Its open pages are closed on every canvas and every reference to it is
  // forgotten. The next selection is the following sibling, else the previous one, else the
  // parent (home for a device).
  TreeEditResult Delete(const TreeItem& selected);
  // A device (type 0, with its hard keys) or page (type 1) onto the application clipboard;
  // other items leave the clipboard unchanged. True when something was copied.
  bool Copy(const TreeItem& selected);
  // Copy, then Delete (a refused delete leaves the copy on the clipboard).
  TreeEditResult Cut(const TreeItem& selected);
  // Inserts a copy of the clipboard's device (then its hard keys' settings) or page as the
  // insert commands would; nothing for other clipboard types.
  TreeEditResult Paste(const TreeItem& selected);

  // Command enabling.
  static bool CanDelete(const TreeItem& selected);
  static bool CanCopy(const TreeItem& selected);
  bool CanPaste(const TreeItem& selected) const;

 private:
  TreeEditResult AddDevice(const TreeItem& selected, CFolderDevice* device);
  CEditingContext& m_context;
  CDocBase* m_pDocument;
};

}  // namespace tw4800::editing
