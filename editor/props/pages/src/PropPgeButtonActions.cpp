/*
 * Hosts an action list editor and hands it a callback that builds its context from the sheet's
 * current selection on each call, so the page keeps no copy of that selection.
 */
#include "pages/PropPgeButtonActions.h"

#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "model/Folder.h"
#include "pages/ActionListEditor.h"
#include "sheet/PropShtProperties.h"

namespace tw4800::props {

CPropPgeButtonActions::CPropPgeButtonActions(QWidget* parent) : CPropPage(tr("Actions"), parent) {
  auto* layout = new QVBoxLayout(this);
  m_pEditor = new CActionListEditor({"1026", "1027", "1028"}, this);
  layout->addWidget(m_pEditor);
  m_pEditor->SetContextProvider([this] {
    CActionListEditor::Context c;
    // Unless a button is selected the context goes back as constructed, with no document, page or
    // holder assigned.
    if (!m_pDlgOwner || m_pDlgOwner->GetSelection() != kStateButton) return c;
    c.document = m_pDlgOwner->GetDocument();
    c.page = m_pDlgOwner->GetFolderPage();
    c.holder = CActionHolder(m_pDlgOwner->GetWidgetButton());
    c.irFolder = c.page ? c.page->GetParentFolder() : nullptr;
    return c;
  });
}

void CPropPgeButtonActions::UpdatePage() {
  tw4800::editor::Trace("CPropPgeButtonActions::UpdatePage", 40);
  if (!HasWindow()) return;
  m_pEditor->Reload();
}

}  // namespace tw4800::props
