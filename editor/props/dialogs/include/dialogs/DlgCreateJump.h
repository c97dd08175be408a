// "Create Jump": picks the page of a device that a jump action goes to. The page being
// configured is listed as "(Currently selected)" and refused.
#pragma once

#include <QtWidgets/QDialog>

class CDocBase;
class CFolder;
class CFolderPage;
class QTreeWidget;
class QTreeWidgetItem;

namespace tw4800::props {

// Kinds of the target trees' items (also their icon).
enum TargetKind : int {
  kItemDevice = 1,
  kItemPage = 2,
  kItemCurrentPage = 3,  // the jump dialog's page being configured
  kItemButton = 3,       // the link dialog's kinds from here
  kItemCurrentButton = 4,
  kItemHardkey = 5,
  kItemCurrentHardkey = 6,
};

// Item roles: the kind and the index of the model object in its parent.
inline constexpr int kRoleKind = 0x0100 + 1;
inline constexpr int kRoleIndex = 0x0100 + 2;

class CDlgCreateJump : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgCreateJump(QWidget* parent = nullptr);

  void SetDocument(CDocBase* document) { m_pDocument = document; }
  void SetCurrentFolder(CFolderPage* page) { m_pCurrent = page; }
  void SetFolderDevice(CFolder* device) { m_pDevice = device; }
  void SetFolderPage(CFolderPage* page) { m_pPage = page; }
  CFolder* GetFolderDevice() const { return m_pDevice; }
  CFolderPage* GetFolderPage() const { return m_pPage; }

  QTreeWidget* Tree() const { return m_pTree; }
  void PopulateTree();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CDocBase* m_pDocument = nullptr;
  CFolderPage* m_pCurrent = nullptr;
  CFolder* m_pDevice = nullptr;
  CFolderPage* m_pPage = nullptr;
  QTreeWidget* m_pTree = nullptr;
};

}  // namespace tw4800::props
