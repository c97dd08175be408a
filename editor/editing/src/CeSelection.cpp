/*
 * Holds what is selected in the canvas or tree and mirrors it to the properties sheet while that
 * is open. The kind and document sit beside separate button, page, device and home slots, which
 * must be filled before SetSelection, since it reads the object to show from them. The Forget
 * methods drop pointers to things that go away.
 */
#include "editing/CeSelection.h"

#include "EditTrace.h"
#include "editing/IPropertiesSheet.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/Folder.h"

namespace tw4800::editing {

CCeSelection::CCeSelection() { Trace("CCeSelection::CCeSelection"); }

CCeSelection::~CCeSelection() {
  m_iKind = kSelNone;
  m_pDocument = nullptr;
}

void CCeSelection::SetSelection(int kind, CDocBase* document) {
  Trace("CCeSelection::SetSelection");
  m_iKind = kind;
  m_pDocument = document;
  // The home slot outlives UnSelectAll, so its document is remembered apart from m_pDocument for
  // ForgetDocument.
  if ((kind == kSelTreeHome || kind == kSelTreeHardkeys) && m_Home.GetFolderHome())
    m_pHomeDocument = document;
  if (!m_pSheet || !m_pSheet->IsOpen()) return;
  switch (kind) {
    case kSelNone:
      m_pSheet->ClearSelection(false);
      break;
    case kSelButton:
      m_pSheet->SetSelection(m_Button.GetWidgetButton(), m_Page.GetFolderPage(), document);
      break;
    case kSelPageBody:
    case kSelPageCaption:
    case kSelTreePage:
      m_pSheet->SetSelection(m_Page.GetFolderPage(), document);
      break;
    case kSelTreeDevice:
      m_pSheet->SetSelection(m_Device.GetFolderDevice(), document);
      break;
    case kSelTreeHome:
      m_pSheet->SetSelection(m_Home.GetFolderHome(), document);
      break;
    case kSelTreeHardkeys:
      if (m_Home.GetFolderHome())
        m_pSheet->SetSelection(m_Home.GetFolderHome(), document);
      else if (m_Device.GetFolderDevice())
        m_pSheet->SetSelection(m_Device.GetFolderDevice(), document);
      m_pSheet->SetActiveTab(kTabHardkeys);
      break;
    default:
      break;
  }
}

void CCeSelection::UnSelectAll() {
  Trace("CCeSelection::UnSelectAll");
  m_iKind = kSelNone;
  m_pDocument = nullptr;
  m_Button.Clear();
  m_Page.Clear();
  m_Device.Clear();
  if (m_pSheet && m_pSheet->IsOpen()) m_pSheet->ClearSelection(false);
}

// A home slot with no recorded document is cleared too, as it might belong to this one.
void CCeSelection::ForgetDocument(const CDocBase* document) {
  if (!document) return;
  // Pointers only: the document may be on its way out.
  if (m_Home.GetFolderHome() && (m_pHomeDocument == document || !m_pHomeDocument)) {
    m_Home.Clear();
    m_pHomeDocument = nullptr;
  }
  if (m_pDocument == document) UnSelectAll();
}

// Compares addresses without dereferencing them. The result covers the button, page and device
// slots; clearing just the home slot returns false.
bool CCeSelection::ForgetObject(const void* object) {
  if (!object) return false;
  if (m_Home.GetFolderHome() == object) {
    m_Home.Clear();
    m_pHomeDocument = nullptr;
  }
  const bool named = m_Button.GetWidgetButton() == object || m_Button.GetViewButton() == object ||
                     m_Page.GetFolderPage() == object || m_Page.GetViewPage() == object ||
                     m_Device.GetFolderDevice() == object;
  if (named) UnSelectAll();
  return named;
}

// Rebuilding a page deletes its button views, so the selected model button is looked up again to
// replace the stale view pointer. If the page no longer shows that button, the whole selection is
// dropped.
void CCeSelection::RepointButtonView(CViewPage* page) {
  if (!page || m_iKind != kSelButton || m_Page.GetViewPage() != page) return;
  CViewButton* view = page->FindViewButton(m_Button.GetWidgetButton());
  if (view)
    m_Button.SetViewButton(view);
  else
    UnSelectAll();
}

}  // namespace tw4800::editing
