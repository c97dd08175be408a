// The configuration tree of a TW4800 document, the left pane of its child frame: the home
// folder and the devices at the top level, under each its hard-keys item and its pages. Item
// images are the item kinds (0 home, 1 device, 2 device page, 3 hard keys, 4 home page); the
// item data is the folder's index in its parent. Selecting an item fills the application
// selection; double-click or Open Page opens a page on the canvas; the editing commands act
// on the selected item while the tree is the active view.
#pragma once

#include <QtWidgets/QTreeWidget>

#include "docview/QtView.h"
#include "documents/DocTW4800.h"
#include "documents/ITreeViewTW4800.h"
#include "editing/TreeEditing.h"

class CFolder;
class CFolderPage;
class CScrollViewTW4800;

namespace tw4800::editing {
class CEditingContext;
}

class CTreeViewTW4800 : public QTreeWidget, public CQtView, public ITreeViewTW4800 {
  Q_OBJECT
 public:
  enum Role { kRoleImage = Qt::UserRole, kRoleData = Qt::UserRole + 1 };

  CTreeViewTW4800(CFrameBase* frame, tw4800::editing::CEditingContext& context, QWidget* parent = nullptr);
  ~CTreeViewTW4800() override;

  const char* GetRuntimeClassName() const override { return "CTreeViewTW4800"; }
  CDocTW4800* GetDocument() const;

  // ITreeViewTW4800
  void PopulateTree() override;
  void PopulateHome() override;
  void SelectRoot() override;
  void CollapseAll() override;
  void ExpandAll() override;

  // Renumbers the item data after an insertion or deletion.
  void ResetData();
  // The item of a home, device or page folder, or null.
  QTreeWidgetItem* FindItem(const CFolder* folder, QTreeWidgetItem* parent = nullptr, CFolder* parentFolder = nullptr) const;
  // Makes the item current (null: no selection).
  void SetSelection(QTreeWidgetItem* item);
  // The selected item as the editing layer describes it.
  tw4800::editing::TreeItem SelectedTreeItem() const;
  static int ImageOf(const QTreeWidgetItem* item);

  // Opening a page: the selected page item onto the canvas (the open-page command, a
  // double-click).
  void OnViewOpenpage();
  // Device Settings (32797) on a device item: opens the properties sheet on the device and asks
  // for its Settings tab, which only the other edition's device set has.
  void OnToolsDefBrand();
  void SetCanvas(CScrollViewTW4800* canvas) { m_pCanvas = canvas; }

  // The pane's initial size in the frame's splitter.
  QSize sizeHint() const override { return QSize(200, 100); }

  // CQtView
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, long hint, void* hintObject) override;
  bool OnCommand(unsigned id) override;
  bool HasCommand(unsigned id) const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void OnSelchanged();
  void OnDblclk(QTreeWidgetItem* item);
  void AddFolderChildren(QTreeWidgetItem* item, CFolder* folder, int pageImage);
  QTreeWidgetItem* MakeItem(const std::string& text, int image, int data);
  void SetItemText(QTreeWidgetItem* item, const std::string& text);
  void SetHardkeysText(QTreeWidgetItem* folderItem, const std::string& folderName);
  CFolder* FolderOf(const QTreeWidgetItem* item) const;
  CFolderPage* PageOf(const QTreeWidgetItem* item) const;
  void ApplyEdit(const tw4800::editing::TreeEditResult& result);

  tw4800::editing::CEditingContext& m_context;
  CScrollViewTW4800* m_pCanvas = nullptr;
  bool m_bPopulating = false;
};
