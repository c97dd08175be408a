// The modeless properties sheet: one tool window that shows, for the current selection, the
// set of property pages that fits it (button, page, device, home folder or nothing) in the
// edition of its document, relays the main frame's refresh requests and keeps its position.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

#include "editing/IPropertiesSheet.h"

class CDocBase;
class CFolder;
class CFolderDevice;
class CFolderHome;
class CFolderPage;
class CWidgetButton;
class CPropPgeLXA720DeviceSettings;
class QTabWidget;

namespace tw4800::editing {
class CEditingContext;
}

namespace tw4800::props {

class CPropPage;
class CPropPgeButtonActions;
class CPropPgeButtonBitmap;
class CPropPgeButtonColor;
class CPropPgeButtonDimension;
class CPropPgeHardkeys;
class CPropPgeLXA720Hardkeys;
class CPropPgeTW4800Hardkeys;
class CDeviceSettingsTab;
class CPropPgeLabel;
class CPropPgeLXA720General;
class CPropPgeLXA720Settings;
class CPropPgeNoProps;

// Page-set states.
enum SheetState : int { kStateNone = 0, kStateButton = 2, kStatePage = 4, kStateDevice = 7, kStateHome = 103 };

class CPropShtProperties : public QWidget, public tw4800::editing::IPropertiesSheet {
  Q_OBJECT
 public:
  // `toMainFrame` receives the registered message's codes (the sheet's close and the pages'
  // change reports) and returns the main frame's answer; empty: no main frame.
  using MainFrameLink = std::function<int(int)>;
  CPropShtProperties(tw4800::editing::CEditingContext& editing, MainFrameLink toMainFrame,
                     QWidget* parent = nullptr);
  ~CPropShtProperties() override;

  // ---- IPropertiesSheet ----
  bool IsOpen() const override { return isVisible(); }
  void ClearSelection(bool pagesOnly) override;
  void SetSelection(CWidgetButton* button, CFolderPage* page, CDocBase* document) override;
  void SetSelection(CFolder* folder, CDocBase* document) override;
  void SetActiveTab(int tab) override;
  void SendPropertiesMessage(int code) override { OwnMessageHandler(code); }

  void SetSelection(CFolderPage* page, CDocBase* document);
  void SetSelection(CFolderDevice* device, CDocBase* document);
  void SetSelection(CFolderHome* home, CDocBase* document);

  // Requests of the main frame: 1 close, 2 to 8 refresh a page; always 1.
  int OwnMessageHandler(int code);
  void RemoveAllPages();
  int GetSelection() const { return m_nSelection; }
  CDocBase* GetDocument() const { return m_pDocument; }
  CWidgetButton* GetWidgetButton() const { return m_pWidgetButton; }
  CFolderPage* GetFolderPage() const { return m_pFolderPage; }
  CFolderDevice* GetFolderDevice() const { return m_pFolderDevice; }
  // The home folder as a folder: one read from a file is a device-class folder of type 0.
  CFolder* GetFolderHome() const { return m_pFolderHome; }
  tw4800::editing::CEditingContext& Editing() const { return m_editing; }
  // Sends a page's change report to the main frame (when there is one).
  void SendToMainFrame(int code);

  // The pages (owned by the sheet for its whole life).
  CPropPgeLabel* LabelPage() const { return m_pPgeLabel; }
  CPropPgeNoProps* NoPropsPage() const { return m_pPgeNoProps; }
  CPropPgeButtonColor* ColorPage() const { return m_pPgeColor; }
  CPropPgeButtonDimension* DimensionPage() const { return m_pPgeDimension; }
  CPropPgeButtonBitmap* BitmapPage() const { return m_pPgeBitmap; }
  CPropPgeButtonActions* ActionsPage() const { return m_pPgeActions; }
  CPropPgeLXA720General* GeneralPage() const { return m_pPgeGeneral; }
  CPropPgeLXA720Settings* SettingsPage() const { return m_pPgeSettings; }
  // The hard-key page of the current document's edition.
  CPropPgeHardkeys* HardkeysPage() const;
  CPropPgeTW4800Hardkeys* TW4800HardkeysPage() const { return m_pPgeTW4800Hardkeys; }
  CPropPgeLXA720Hardkeys* LXA720HardkeysPage() const { return m_pPgeLXA720Hardkeys; }
  CPropPgeLXA720DeviceSettings* DeviceSettingsPage() const;
  QTabWidget* Tabs() const { return m_pTabs; }
  // The pages of the current set, left to right, and the active one.
  std::vector<CPropPage*> CurrentPages() const;
  CPropPage* ActivePage() const;

  void SavePosition();
  void RestorePosition();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetHomeSelection(CFolder* home, CDocBase* document);
  void AddPage(CPropPage* page);
  void SetActivePage(CPropPage* page);
  void OnCurrentChanged(int index);
  void Refresh(CPropPage* page);

  tw4800::editing::CEditingContext& m_editing;
  MainFrameLink m_toMainFrame;
  QTabWidget* m_pTabs = nullptr;
  bool m_bRebuilding = false;
  bool m_bPositioned = false;

  CPropPgeButtonBitmap* m_pPgeBitmap = nullptr;
  CPropPgeButtonActions* m_pPgeActions = nullptr;
  CPropPgeButtonDimension* m_pPgeDimension = nullptr;
  CPropPgeLabel* m_pPgeLabel = nullptr;
  CPropPgeButtonColor* m_pPgeColor = nullptr;
  CPropPgeLXA720Settings* m_pPgeSettings = nullptr;
  CPropPgeLXA720General* m_pPgeGeneral = nullptr;
  CPropPgeLXA720Hardkeys* m_pPgeLXA720Hardkeys = nullptr;
  CDeviceSettingsTab* m_pPgeDeviceSettings = nullptr;
  CPropPgeTW4800Hardkeys* m_pPgeTW4800Hardkeys = nullptr;
  CPropPgeNoProps* m_pPgeNoProps = nullptr;
  std::vector<CPropPage*> m_allPages;

  int m_nSelection = kStateNone;
  CDocBase* m_pDocument = nullptr;
  CWidgetButton* m_pWidgetButton = nullptr;
  CFolderPage* m_pFolderPage = nullptr;
  CFolderDevice* m_pFolderDevice = nullptr;
  CFolder* m_pFolderHome = nullptr;
};

}  // namespace tw4800::props
