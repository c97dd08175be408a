// The one selection of the editor: what the user last selected in a tree or on a canvas.
#pragma once

#include "editing/CtrlButton.h"
#include "editing/CtrlDevice.h"
#include "editing/CtrlHome.h"
#include "editing/CtrlPage.h"
#include "editing/CtrlPanel.h"

class CDocBase;

namespace tw4800::editing {

class IPropertiesSheet;
class CViewPage;

// Selection kinds.
enum SelectionKind : int {
  kSelNone = 0,
  kSelButton = 2,
  kSelPageBody = 4,
  kSelPageCaption = 5,
  kSelPageClose = 6,
  kSelTreePage = 101,
  kSelTreeDevice = 102,
  kSelTreeHome = 103,
  kSelTreeHardkeys = 104,
  kSelTreeOverview = 105,
};

class CCeSelection {
 public:
  CCeSelection();
  virtual ~CCeSelection();
  CCeSelection(const CCeSelection&) = delete;
  CCeSelection& operator=(const CCeSelection&) = delete;

  int GetSelection() const { return m_iKind; }
  CDocBase* GetDocument() const { return m_pDocument; }
  // Stores kind and document (the caller fills the slots first), then refills the properties
  // sheet when it is open.
  void SetSelection(int kind, CDocBase* document);
  // Kind 0 and no document; the button, page and device slots are emptied (the home slot is
  // kept for the tree's home setters); clears the sheet when it is open.
  void UnSelectAll();

  CCtrlPanel& Panel() { return m_Panel; }
  CCtrlButton& Button() { return m_Button; }
  CCtrlPage& Page() { return m_Page; }
  CCtrlDevice& Device() { return m_Device; }
  CCtrlHome& Home() { return m_Home; }
  const CCtrlButton& Button() const { return m_Button; }
  const CCtrlPage& Page() const { return m_Page; }
  const CCtrlDevice& Device() const { return m_Device; }
  const CCtrlHome& Home() const { return m_Home; }

  // The sheet that selection changes refill (not owned; null: none).
  void SetPropertiesSheet(IPropertiesSheet* sheet) { m_pSheet = sheet; }
  IPropertiesSheet* GetPropertiesSheet() const { return m_pSheet; }

  // ---- keeping the slots valid ----
  // The document goes away (it may be half destroyed: only its pointer is compared): a
  // selection of it is cleared, and so is a home slot that holds its home folder.
  void ForgetDocument(const CDocBase* document);
  // An object goes away (a model button, page, device or folder, or a view page or view
  // button): a selection that names it is cleared. Returns true when it was cleared.
  bool ForgetObject(const void* object);
  // The page view rebuilt its button views: a kind 2 selection on that page is pointed at the
  // new view of the same model button, or cleared when there is none.
  void RepointButtonView(CViewPage* page);

 private:
  int m_iKind = kSelNone;
  CDocBase* m_pDocument = nullptr;
  CCtrlPanel m_Panel;
  CCtrlButton m_Button;
  CCtrlPage m_Page;
  CCtrlDevice m_Device;
  CCtrlHome m_Home;
  CDocBase* m_pHomeDocument = nullptr;  // the document of the home slot's folder
  IPropertiesSheet* m_pSheet = nullptr;
};

}  // namespace tw4800::editing
