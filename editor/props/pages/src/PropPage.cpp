/*
 * Base for the property pages: derived pages reach undo, the main frame and the edited document
 * through m_pDlgOwner, and these helpers do nothing or return null while that owner is unset.
 */
#include "pages/PropPage.h"

#include "editing/EditingContext.h"
#include "editing/UndoRedoElement.h"
#include "model/DocBase.h"
#include "sheet/PropShtProperties.h"

namespace tw4800::props {

CPropPage::CPropPage(QString caption, QWidget* parent) : QWidget(parent), m_caption(std::move(caption)) {}

void CPropPage::SetInSet(bool inSet) {
  // True only on the change from out to in, so a repeated SetInSet(true) does not run OnInitDialog
  // again.
  const bool created = inSet && !m_bInSet;
  m_bInSet = inSet;
  if (created) OnInitDialog();
}

void CPropPage::AddUndo(std::unique_ptr<tw4800::editing::CUndoRedoElement> element) {
  if (!m_pDlgOwner || !element) return;
  if (!element->GetDocBase()) element->SetDocBase(m_pDlgOwner->GetDocument());
  m_pDlgOwner->Editing().UndoRedo().AddElement(std::move(element), false, false);
}

void CPropPage::SendToMainFrame(int code) {
  if (m_pDlgOwner) m_pDlgOwner->SendToMainFrame(code);
}

CDocBase* CPropPage::EditionDocument() const {
  if (!m_pDlgOwner) return nullptr;
  CDocBase* doc = m_pDlgOwner->GetDocument();
  return doc && doc->GetEdition() != Edition::None ? doc : nullptr;
}

}  // namespace tw4800::props
