// The gallery sheet: browse the bitmap gallery, file bitmaps into categories and pick one for a
// button. Shown modally from the button bitmap page (only its "Bitmaps" tab), where OK gives
// the full path of the chosen gallery file; or modeless with both tabs. The open sheets share
// the application's gallery connection: a sheet opens it when none is open, and the last sheet
// to go closes it.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "db/GalleryStore.h"

class CPropPgeGalBitmap;
class CPropPgeGalButton;
class CTreeCtrlCategories;
class QDialogButtonBox;
class QTabWidget;

class CPropShtGallery : public QDialog {
  Q_OBJECT
 public:
  enum Result { IDOK = 1, IDCANCEL = 2 };
  // The registered message "QDX_WDM_ModelessGallery": wParam 1 closes the sheet.
  enum ModelessGallery { kCloseGallery = 1 };

  CPropShtGallery(const QString& caption, QWidget* parent, int firstPage = 0);
  ~CPropShtGallery() override;

  void ShowTab(int tab, bool exclusive);
  // Runs the sheet modally: IDOK only when a gallery file was chosen.
  int DoModal();
  // The steps of DoModal before the sheet runs (tests show the sheet themselves).
  void PrepareModal();
  // IDOK or IDCANCEL for the sheet's own result.
  int ModalResult(int dialogResult) const;
  // The modeless form: both tabs, shown at once; it deletes itself when closed.
  void Create();
  int OnModelessGallery(int wParam);

  std::string GetFullPathBitmap() const { return m_strFullPath; }
  void SetFullPathBitmap(std::string path) { m_strFullPath = std::move(path); }
  // The gallery folder with a trailing '/'.
  static std::string GetPathBitmaps();
  long GetNewCategoryId() { return m_store.GetNewCategoryId(); }
  long GetNewGrpCatId() { return m_store.GetNewGrpCatId(); }
  long GetNewBitmapId() { return m_store.GetNewBitmapId(); }
  long GetNewCatBmpId() { return m_store.GetNewCatBmpId(); }
  tw4800::db::CGalleryStore& Store() { return m_store; }

  void SetTreeCtrlWhileEditing(CTreeCtrlCategories* tree);
  CTreeCtrlCategories* TreeCtrlWhileEditing() const { return m_pEditingTree; }

  CPropPgeGalBitmap* BitmapPage() const { return m_pBitmapPage; }
  CPropPgeGalButton* ButtonPage() const { return m_pButtonPage; }
  QTabWidget* Tabs() const { return m_pTabs; }

  void RestorePosition();
  void SavePosition();

  // The owner window of a modeless sheet is told "QDX_WDM_ModelessGallery" with wParam 1 when
  // the user closes the sheet.
  std::function<void(int wParam)> onModelessClosed;

 protected:
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddPages(bool bitmaps, bool buttons);

  CPropPgeGalBitmap* m_pBitmapPage;
  CPropPgeGalButton* m_pButtonPage;
  QTabWidget* m_pTabs;
  QDialogButtonBox* m_pButtons;
  bool m_bShowBitmaps = true;
  bool m_bShowButtons = true;
  bool m_bModal = false;
  bool m_bRestoring = false;
  bool m_bClosingByMessage = false;
  int m_firstPage = 0;
  CTreeCtrlCategories* m_pEditingTree = nullptr;
  QWidget* m_pOwnerWindow;
  std::string m_strFullPath;
  tw4800::db::CGalleryStore m_store;
};
