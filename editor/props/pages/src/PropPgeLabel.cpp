/*
 * Edits the label of the selected button, or the name of the selected page or device, in one text
 * field, and the font size for buttons. The owner's selection state decides which object is meant,
 * and UpdatePage and OnChangeLabel test the same three cases in the same order. Each change of the
 * text is applied at once: the old text goes into an undo element, the object gets the new one,
 * and the main frame is told.
 */
#include "pages/PropPgeLabel.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "dialogs/DeviceKeyboard.h"
#include "editing/DeviceFontText.h"
#include "editing/UndoRedoElement.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "pages/UndoEdit.h"
#include "sheet/PropShtProperties.h"

using tw4800::editor::Trace;
using tw4800::editing::CUndoRedoElement;

namespace tw4800::props {

constexpr int kMaxLabel = 100;

CPropPgeLabel::CPropPgeLabel(QWidget* parent) : CPropPage(tr("Label"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Label:"), this), 0, 0);
  m_pEdit = new CUndoEdit(this);
  m_pEdit->setObjectName("1077");
  m_pEdit->setMaxLength(kMaxLabel);
  m_pEdit->setFont(tw4800::editing::DeviceFont());
  grid->addWidget(m_pEdit, 0, 1);
  grid->addWidget(new QLabel(tr("Font size:"), this), 1, 0);
  m_pCombo = new QComboBox(this);
  m_pCombo->setObjectName("1045");
  grid->addWidget(m_pCombo, 1, 1, Qt::AlignLeft);
  layout->addLayout(grid);
  m_pKeyboard = new CDeviceKeyboard(this);
  m_pKeyboard->SetTarget(m_pEdit);
  layout->addWidget(m_pKeyboard);
  layout->addStretch();
  // textChanged also reports text put in by code, so the handler does not depend on the user
  // typing in the field itself. The loading flag leaves out UpdatePage's own setText.
  connect(m_pEdit, &QLineEdit::textChanged, this, [this] {
    if (!m_bLoading) OnChangeLabel();
  });
  // activated comes from the user's choice and not from setCurrentIndex, so UpdatePage can set the
  // combo without a guard.
  connect(m_pCombo, &QComboBox::activated, this, [this] { OnSelchangeFontsize(); });
}

void CPropPgeLabel::FillFonts() {
  CDocBase* doc = m_pDlgOwner ? m_pDlgOwner->GetDocument() : nullptr;
  // The sizes are read once for each document, and m_pFilledFor remembers which one the list
  // belongs to. Clearing and refilling at each update would also lose the current entry.
  if (!doc || doc == m_pFilledFor) return;
  m_pFilledFor = doc;
  m_pCombo->clear();
  for (int i = 0; i < doc->GetNrOfFonts(); ++i)
    m_pCombo->addItem(QString::number(doc->GetFontSize(i)), doc->GetFontSize(i));
}

void CPropPgeLabel::UpdatePage() {
  Trace("CPropPgeLabel::UpdatePage", 40);
  if (!HasWindow() || !m_pDlgOwner) return;
  FillFonts();
  // Start value for when none of the cases below applies: the field then gets its own text back.
  m_strLabel = QStringToBytes(m_pEdit->text());
  const int state = m_pDlgOwner->GetSelection();
  if (state == kStateButton && m_pDlgOwner->GetWidgetButton()) {
    CWidgetButton* button = m_pDlgOwner->GetWidgetButton();
    m_strLabel = button->GetLabel();
    const QString size = QString::number(button->GetFontSize());
    for (int i = 0; i < m_pCombo->count(); ++i)
      if (m_pCombo->itemText(i).startsWith(size)) {
        m_pCombo->setCurrentIndex(i);
        break;
      }
    m_pCombo->setEnabled(true);
  } else if (state == kStatePage && m_pDlgOwner->GetFolderPage()) {
    m_strLabel = m_pDlgOwner->GetFolderPage()->GetFolderName();
    // No size applies to a page or device, so the combo shows no entry and is disabled.
    m_pCombo->setCurrentIndex(-1);
    m_pCombo->setEnabled(false);
  } else if (state == kStateDevice && m_pDlgOwner->GetFolderDevice()) {
    m_strLabel = m_pDlgOwner->GetFolderDevice()->GetFolderName();
    m_pCombo->setCurrentIndex(-1);
    m_pCombo->setEnabled(false);
  }
  // setText emits textChanged. Without the flag, merely selecting another object would record an
  // undo step for it.
  m_bLoading = true;
  m_pEdit->setText(BytesToQString(m_strLabel));
  m_bLoading = false;
}

void CPropPgeLabel::OnChangeLabel() {
  Trace("CPropPgeLabel::OnChangeLabel", 10);
  if (!m_pDlgOwner) return;
  m_strLabel = QStringToBytes(m_pEdit->text());
  const int state = m_pDlgOwner->GetSelection();
  // Created before the case is known. At most one branch fills it and moves it to AddUndo; if none
  // applies, it is freed on return.
  auto element = std::make_unique<CUndoRedoElement>();
  if (state == kStateButton && m_pDlgOwner->GetWidgetButton()) {
    CWidgetButton* button = m_pDlgOwner->GetWidgetButton();
    element->SetElementType(tw4800::editing::kUndoLabel);
    // The old label is read before SetLabel replaces it; the page and device cases keep the same
    // order.
    element->SetButtonLabel(button->GetLabel());
    element->SetWidgetButton(button);
    AddUndo(std::move(element));
    button->SetLabel(m_strLabel);
  } else if (state == kStatePage && m_pDlgOwner->GetFolderPage()) {
    CFolderPage* page = m_pDlgOwner->GetFolderPage();
    element->SetElementType(tw4800::editing::kUndoPageName);
    element->SetFolderPageName(page->GetFolderName());
    element->SetFolderPage(page);
    AddUndo(std::move(element));
    page->SetFolderName(m_strLabel);
  } else if (state == kStateDevice && m_pDlgOwner->GetFolderDevice()) {
    CFolderDevice* device = m_pDlgOwner->GetFolderDevice();
    element->SetElementType(tw4800::editing::kUndoDeviceName);
    element->SetFolderDeviceName(device->GetFolderName());
    element->SetFolderDevice(device);
    AddUndo(std::move(element));
    device->SetFolderName(m_strLabel);
  }
  // Sent last, when the object already holds the new text, so a receiver that reads it sees the
  // change.
  SendToMainFrame(tw4800::editing::kPropsLabel);
}

void CPropPgeLabel::OnSelchangeFontsize() {
  Trace("CPropPgeLabel::OnSelchangeFontsize", 10);
  // Font size belongs to buttons only, so other selections are ignored here as well as by the
  // disabled combo.
  if (!m_pDlgOwner || m_pDlgOwner->GetSelection() != kStateButton) return;
  CWidgetButton* button = m_pDlgOwner->GetWidgetButton();
  if (!button || m_pCombo->currentIndex() < 0) return;
  // FillFonts stored the size as item data next to the text, so no text has to be turned into a
  // number.
  const int size = m_pCombo->currentData().toInt();
  auto element = std::make_unique<CUndoRedoElement>();
  element->SetElementType(tw4800::editing::kUndoFontSize);
  // Takes the button's present size, not the combo's earlier entry, so undo returns to what the
  // button really had.
  element->SetButtonFontSize(button->GetFontSize());
  element->SetWidgetButton(button);
  AddUndo(std::move(element));
  button->SetFontSize(size);
  SendToMainFrame(tw4800::editing::kPropsLabel);
}

}  // namespace tw4800::props
