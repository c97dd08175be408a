/*
 * Edits the version string in the header of the document's system properties. UpdatePage loads the
 * field, and each later change of the text goes straight to SetSegHeader, which records the old
 * string for undo, stores the new one and marks the document as modified.
 */
#include "pages/PropPgeLXA720General.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "dialogs/DeviceKeyboard.h"
#include "editing/UndoRedoElement.h"
#include "model/DocBase.h"
#include "model/SystemProperties.h"

using tw4800::editor::Trace;

namespace tw4800::props {

CPropPgeLXA720General::CPropPgeLXA720General(QWidget* parent) : CPropPage(tr("General"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Version string:"), this));
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName("1060");
  m_pEdit->setMaxLength(19);
  row->addWidget(m_pEdit, 1);
  layout->addLayout(row);
  layout->addStretch();
  // textChanged fires for setText too, so without m_bLoading just showing the page would record an
  // undo step and modify the document.
  connect(m_pEdit, &QLineEdit::textChanged, this, [this] {
    if (!m_bLoading) OnChangeVersionstring();
  });
}

void CPropPgeLXA720General::UpdatePage() {
  Trace("CPropPgeLXA720General::UpdatePage", 40);
  if (!HasWindow()) return;
  if (CDocBase* doc = EditionDocument()) {
    m_bLoading = true;
    m_pEdit->setText(BytesToQString(doc->GetEditionSysProps()->GetCCFSegHeader().GetVersionString()));
    m_bLoading = false;
  }
}

void CPropPgeLXA720General::OnChangeVersionstring() {
  Trace("CPropPgeLXA720General::OnChangeVersionstring", 10);
  SetSegHeader();
}

void CPropPgeLXA720General::SetSegHeader() {
  CDocBase* doc = EditionDocument();
  if (!doc) return;
  CSysPropsLXA720* props = doc->GetEditionSysProps();
  // This is a copy: the new string reaches the document only through SetCCFSegHeader below.
  CCFSegHeader header = props->GetCCFSegHeader();
  auto element = std::make_unique<tw4800::editing::CUndoRedoElement>();
  element->SetElementType(tw4800::editing::kUndoVersion);
  // Must be taken while the header still holds the old string, which is what undo puts back.
  element->SetCFSegHeaderVersionString(header.GetVersionString());
  element->SetDocBase(doc);
  AddUndo(std::move(element));
  // Only the version changes: the creation time and the other words are kept.
  header.SetVersionString(QStringToBytes(m_pEdit->text()));
  props->SetCCFSegHeader(header);
  doc->SetModified(true);
}

}  // namespace tw4800::props
