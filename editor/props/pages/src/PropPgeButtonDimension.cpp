/*
 * Shows the position and size of the selected button in four number fields and writes edits back
 * to that button. UpdatePage loads the fields; typing raises only a position or a size flag, and
 * the real work waits until a field loses focus. OnKillfocus then tests the number against the
 * page and the canvas. An accepted value goes to SetPosition or SetDimension, which record an undo
 * element before they change the button; a refused one is replaced by the old value and a message.
 */
#include "pages/PropPgeButtonDimension.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "editing/EditingContext.h"
#include "editing/PageCanvas.h"
#include "editing/UndoRedoElement.h"
#include "editing/ViewButton.h"
#include "editing/ViewPage.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/UndoEdit.h"
#include "res/Resource.h"
#include "sheet/PropShtProperties.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;
using tw4800::editing::CPageCanvas;

namespace tw4800::props {

namespace {
CDimension MakeDimension(int width, int height) {
  CDimension d;
  d.SetWidth(width);
  d.SetHeight(height);
  return d;
}
}  // namespace

CPropPgeButtonDimension::CPropPgeButtonDimension(QWidget* parent) : CPropPage(tr("Dimensions"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto make = [this](int id) {
    auto* e = new CUndoEdit(this);
    e->setObjectName(QString::number(id));
    e->setMaximumWidth(70);
    // textEdited reports the user's typing but not setText, so the flags stand for real edits. X
    // and Y share one flag, W and H the other.
    connect(e, &QLineEdit::textEdited, this, [this, id] {
      if (m_bLoading) return;
      if (id == kX || id == kY) m_bPositionChanged = true;
      else m_bSizeChanged = true;
    });
    connect(e, &CUndoEdit::focusLost, this, [this, id] { OnKillfocus(id); });
    return e;
  };
  m_pX = make(kX);
  m_pY = make(kY);
  m_pW = make(kW);
  m_pH = make(kH);
  auto* pos = new QGroupBox(tr("Position"), this);
  auto* pg = new QGridLayout(pos);
  pg->addWidget(new QLabel(tr("( X , Y ) :"), pos), 0, 0);
  pg->addWidget(m_pX, 0, 1);
  pg->addWidget(new QLabel(tr(","), pos), 0, 2);
  pg->addWidget(m_pY, 0, 3);
  pg->setColumnStretch(4, 1);
  auto* size = new QGroupBox(tr("Size"), this);
  auto* sg = new QGridLayout(size);
  sg->addWidget(new QLabel(tr("W:"), size), 0, 0);
  sg->addWidget(m_pW, 0, 1);
  sg->addWidget(new QLabel(tr("H:"), size), 0, 2);
  sg->addWidget(m_pH, 0, 3);
  sg->setColumnStretch(4, 1);
  layout->addWidget(pos);
  layout->addWidget(size);
  layout->addStretch();
  // Needs all four edits to exist. It shows the members' starting values until the first
  // UpdatePage.
  WriteFields();
}

CUndoEdit* CPropPgeButtonDimension::Edit(int field) const {
  switch (field) {
    case kX: return m_pX;
    case kY: return m_pY;
    case kW: return m_pW;
    case kH: return m_pH;
    default: return nullptr;
  }
}

void CPropPgeButtonDimension::ReadFields() {
  // A field without a number keeps the member (it is shown again by the next write).
  bool ok = false;
  // toInt gives 0 when it fails, so the result goes through v and reaches the member only with ok
  // set. An emptied field therefore does not become 0.
  int v = m_pX->text().trimmed().toInt(&ok);
  if (ok) m_nX = v;
  v = m_pY->text().trimmed().toInt(&ok);
  if (ok) m_nY = v;
  v = m_pW->text().trimmed().toInt(&ok);
  if (ok) m_nW = v;
  v = m_pH->text().trimmed().toInt(&ok);
  if (ok) m_nH = v;
}

void CPropPgeButtonDimension::WriteFields() {
  m_bLoading = true;
  m_pX->setText(QString::number(m_nX));
  m_pY->setText(QString::number(m_nY));
  m_pW->setText(QString::number(m_nW));
  m_pH->setText(QString::number(m_nH));
  m_bLoading = false;
}

void CPropPgeButtonDimension::UpdatePage() {
  Trace("CPropPgeButtonDimension::UpdatePage", 40);
  if (!HasWindow()) return;
  // Taking in the fields first means that, with no button selected, WriteFields below shows the
  // same numbers again. With a button they are replaced by its values.
  ReadFields();
  if (m_pDlgOwner && m_pDlgOwner->GetWidgetButton()) {
    CWidgetButton* button = m_pDlgOwner->GetWidgetButton();
    const CPoint p = button->GetPosition();
    const CDimension d = button->GetDimension();
    m_nX = p.x;
    m_nY = p.y;
    m_nW = d.GetWidth();
    m_nH = d.GetHeight();
    // A value of 0 or more in either slot counts as a bitmap. Width and height can then be read
    // but not typed over, while X and Y stay editable.
    const bool bitmaps = button->GetBitmap(0) >= 0 || button->GetBitmap(1) >= 0;
    m_pW->setReadOnly(bitmaps);
    m_pH->setReadOnly(bitmaps);
  }
  WriteFields();
  // With a button selected the fields now match it, so a flag left set would make the next focus
  // loss store an edit that was never made.
  m_bPositionChanged = false;
  m_bSizeChanged = false;
}

void CPropPgeButtonDimension::OnKillfocus(int field) {
  Trace("CPropPgeButtonDimension::OnKillfocus", 10);
  if (m_bLoading || !m_pDlgOwner) return;
  const bool position = field == kX || field == kY;
  // Leaving a field whose pair was not edited ends here, without an undo step or a message.
  if (position ? !m_bPositionChanged : !m_bSizeChanged) return;
  // Bound to the member behind the field, and its value saved, before ReadFields overwrites it; a
  // refusal needs both to restore this one number.
  int& member = field == kX ? m_nX : field == kY ? m_nY : field == kW ? m_nW : m_nH;
  const int old = member;
  // Text that is no number is refused like a value out of range (the member would keep it).
  bool number = false;
  Edit(field)->text().trimmed().toInt(&number);
  ReadFields();
  CDocBase* doc = EditionDocument();
  CFolderPage* page = m_pDlgOwner->GetFolderPage();
  CWidgetButton* button = m_pDlgOwner->GetWidgetButton();
  auto& sel = m_pDlgOwner->Editing().Selection();
  const auto* viewButton = sel.Button().GetViewButton();
  const auto* viewPage = sel.Page().GetViewPage();
  if (!doc || !page || !button) return;
  const CDimension pageSize = page->GetDimension();
  bool accepted = false;
  if (number && position) {
    if (!viewButton) return;
    const auto r = viewButton->GetScrnCoordinates();
    const CPoint now = button->GetPosition();
    // Shifts the button's screen rectangle by the typed change. With r.left 60, the button at X 10
    // and 25 typed, nx is 60 + (25 - 10) = 75.
    const int nx = r.left + (m_nX - now.x);
    const int ny = r.top + (m_nY - now.y);
    // Tests the edited axis only, and the far edge may touch the page's edge: a button 50 wide on
    // a page 200 wide may have X from 0 to 150.
    if (field == kX)
      accepted = m_nX >= 0 && m_nX + m_nW <= pageSize.GetWidth();
    else
      accepted = m_nY >= 0 && m_nY + m_nH <= pageSize.GetHeight();
    accepted = accepted && CPageCanvas::IsPositionAllowed(viewPage, viewButton, nx, ny);
  } else if (number) {
    const int value = field == kW ? m_nW : m_nH;
    const int limit = field == kW ? pageSize.GetWidth() : pageSize.GetHeight();
    // Both ends of the range are allowed. The canvas is asked only when the number passes, and it
    // gets width and height together.
    accepted = value >= 1 && value <= limit &&
               CPageCanvas::IsPositionAllowed(viewPage, viewButton, MakeDimension(m_nW, m_nH));
  }
  if (accepted) {
    // The setters clear their own flag, so this path returns without doing so. WriteFields then
    // shows the plain number, for example 7 for a typed 07.
    position ? SetPosition() : SetDimension();
    WriteFields();
    return;
  }
  member = old;
  WriteFields();
  // The refused value leaves the button as it was and records nothing.
  if (position) m_bPositionChanged = false;
  else m_bSizeChanged = false;
  // The flag is already cleared, so a focus change while the box opens stops at the flag test
  // above instead of bringing up a second message.
  tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrDimensionsNotCorrect)));
  if (CUndoEdit* e = Edit(field)) e->setFocus();
}

// Returns true whether or not anything was stored, so the result does not tell the two cases
// apart.
bool CPropPgeButtonDimension::SetPosition() {
  CWidgetButton* button = m_pDlgOwner ? m_pDlgOwner->GetWidgetButton() : nullptr;
  if (!button || !m_bPositionChanged) return true;
  auto element = std::make_unique<tw4800::editing::CUndoRedoElement>();
  element->SetElementType(tw4800::editing::kUndoPosition);
  // The old position has to be read before SetPosition replaces it, or undo would have nothing to
  // go back to.
  const CPoint p = button->GetPosition();
  element->SetButtonPosition(p.x, p.y);
  element->SetWidgetButton(button);
  AddUndo(std::move(element));
  button->SetPosition(m_nX, m_nY);
  SendToMainFrame(tw4800::editing::kPropsPosition);
  m_bPositionChanged = false;
  return true;
}

// Follows the steps of SetPosition for the size flag. Width and height are stored as a pair even
// when one field was edited.
bool CPropPgeButtonDimension::SetDimension() {
  CWidgetButton* button = m_pDlgOwner ? m_pDlgOwner->GetWidgetButton() : nullptr;
  if (!button || !m_bSizeChanged) return true;
  auto element = std::make_unique<tw4800::editing::CUndoRedoElement>();
  element->SetElementType(tw4800::editing::kUndoDimension);
  element->SetButtonDimension(button->GetDimension());
  element->SetWidgetButton(button);
  AddUndo(std::move(element));
  button->SetDimension(MakeDimension(m_nW, m_nH));
  SendToMainFrame(tw4800::editing::kPropsDimension);
  m_bSizeChanged = false;
  return true;
}

}  // namespace tw4800::props
