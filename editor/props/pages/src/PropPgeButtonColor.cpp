/*
 * Edits four button colors, background and label for the released and pressed states, with a
 * preview for each state. They are indexed by slot = state * 2 + kind, where kind 0 is the
 * background and 1 the label; kIds, m_colors and m_pickers share that order. UpdatePage fills the
 * popups and loads the button's colors. A menu choice goes to ChooseColor, which refreshes swatch
 * and preview, and then to SetColors, which records the undo step, changes the button and notifies
 * the main frame.
 */
#include "pages/PropPgeButtonColor.h"

#include <QtGui/QPainter>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "editing/DeviceFontText.h"
#include "editing/UndoRedoElement.h"
#include "model/DocBase.h"
#include "model/Widget.h"
#include "sheet/PropShtProperties.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {
// The position in this array is the slot number, so reordering it would make a picker edit a
// different color.
constexpr int kIds[4] = {CPropPgeButtonColor::kBackReleased, CPropPgeButtonColor::kTextReleased,
                         CPropPgeButtonColor::kBackPressed, CPropPgeButtonColor::kTextPressed};
// Red sits in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue. ToColorref packs in the
// same order, so a color survives the round trip.
QColor ToQColor(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
unsigned ToColorref(const QColor& c) {
  return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
         (static_cast<unsigned>(c.blue()) << 16);
}
QIcon Swatch(unsigned c) {
  QPixmap pixmap(18, 18);
  pixmap.fill(ToQColor(c));
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  // A one pixel outline reaches one pixel past the given width and height, so 17 fills the 18
  // pixel pixmap exactly.
  p.drawRect(0, 0, 17, 17);
  return QIcon(pixmap);
}
}  // namespace

CLabelPreview::CLabelPreview(QWidget* parent) : QWidget(parent) { setMinimumSize(100, 32); }

void CLabelPreview::SetColors(unsigned background, unsigned text) {
  m_background = background;
  m_text = text;
  update();
}

void CLabelPreview::SetText(std::string bytes) {
  m_bytes = std::move(bytes);
  update();
}

void CLabelPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(m_background));
  painter.setPen(Qt::gray);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  tw4800::editing::DrawDeviceText(painter, tw4800::editing::Rect(0, 0, width(), height()), m_bytes, 10, m_text,
                                  tw4800::editing::TextAlign::Center);
}

CPropPgeButtonColor::CPropPgeButtonColor(QWidget* parent) : CPropPage(tr("Colors"), parent) {
  auto* layout = new QVBoxLayout(this);
  const char* groups[2] = {"Released state", "Pressed state"};
  for (int state = 0; state < 2; ++state) {
    auto* group = new QGroupBox(tr(groups[state]), this);
    auto* grid = new QGridLayout(group);
    m_previews[state] = new CLabelPreview(group);
    m_previews[state]->setObjectName(state == 0 ? "1073" : "1074");
    grid->addWidget(m_previews[state], 0, 0, 2, 1);
    for (int k = 0; k < 2; ++k) {
      const int slot = state * 2 + k;
      auto* b = new QToolButton(group);
      b->setObjectName(QString::number(kIds[slot]));
      b->setText(k == 0 ? tr("Background") : tr("Label"));
      b->setToolTip(k == 0 ? tr("Background color") : tr("Label color"));
      b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      b->setPopupMode(QToolButton::InstantPopup);
      // The menu starts empty and gets its entries from FillPopup; the button keeps this same menu
      // object throughout.
      b->setMenu(new QMenu(b));
      b->setMinimumWidth(110);
      grid->addWidget(b, k, 1);
      m_pickers[slot] = b;
    }
    layout->addWidget(group);
  }
  layout->addStretch();
}

int CPropPgeButtonColor::Slot(int picker) const {
  for (int i = 0; i < 4; ++i)
    if (kIds[i] == picker) return i;
  return -1;
}

QToolButton* CPropPgeButtonColor::PickerButton(int picker) const {
  const int slot = Slot(picker);
  return slot < 0 ? nullptr : m_pickers[slot];
}

unsigned CPropPgeButtonColor::PickerColor(int picker) const {
  const int slot = Slot(picker);
  return slot < 0 ? 0 : m_colors[slot];
}

// Rebuilds the menu from scratch so that it follows the document's current color list. The id must
// be one of kIds, because the slot is used as an index without a test.
void CPropPgeButtonColor::FillPopup(int picker) {
  const int slot = Slot(picker);
  QMenu* menu = m_pickers[slot]->menu();
  menu->clear();
  const bool background = slot % 2 == 0;
  const unsigned def = background ? 0xFFFFFFu : 0x000000u;
  menu->addAction(Swatch(def), tr("Default"), this, [this, picker, def] { ChooseColor(picker, def); });
  if (CDocBase* doc = EditionDocument()) {
    for (int i = 0; i < doc->GetNrOfColors(); ++i) {
      const unsigned c = doc->GetColor(i);
      menu->addAction(Swatch(c), QString("#%1").arg(c, 6, 16, QChar('0')), this,
                      [this, picker, c] { ChooseColor(picker, c); });
    }
  }
  // The lambda reads m_colors when the entry is chosen, not when the menu is built, so the dialog
  // opens on the current color. Cancelling returns an invalid color and changes nothing.
  menu->addAction(tr("Custom..."), this, [this, picker, slot] {
    const QColor c = QColorDialog::getColor(ToQColor(m_colors[slot]), this);
    if (c.isValid()) ChooseColor(picker, ToColorref(c));
  });
}

QStringList CPropPgeButtonColor::PopupEntries(int picker) const {
  QStringList entries;
  if (QToolButton* b = PickerButton(picker))
    for (QAction* a : b->menu()->actions()) entries << a->text();
  return entries;
}

void CPropPgeButtonColor::UpdatePage() {
  Trace("CPropPgeButtonColor::UpdatePage", 40);
  if (!HasWindow() || !m_pDlgOwner) return;
  for (int id : kIds) FillPopup(id);
  CWidgetButton* button = m_pDlgOwner->GetWidgetButton();
  // The popups are already refreshed at this point; without a selected button, the colors and
  // previews keep their last values.
  if (m_pDlgOwner->GetSelection() != kStateButton || !button) return;
  for (int state = 0; state < 2; ++state) {
    m_colors[state * 2] = button->GetColor(state);
    m_colors[state * 2 + 1] = button->GetColorText(state);
    m_previews[state]->SetColors(m_colors[state * 2], m_colors[state * 2 + 1]);
    m_previews[state]->SetText(button->GetLabel());
  }
  for (int i = 0; i < 4; ++i) m_pickers[i]->setIcon(Swatch(m_colors[i]));
}

void CPropPgeButtonColor::ChooseColor(int picker, unsigned color) {
  Trace("CPropPgeButtonColor::OnColor", 10);
  const int slot = Slot(picker);
  if (slot < 0) return;
  m_colors[slot] = color;
  m_pickers[slot]->setIcon(Swatch(color));
  // Slot 3, for example, gives state 1 and, below, label true. The preview needs both colors of
  // the state, so m_colors must be updated before it is refreshed.
  const int state = slot / 2;
  m_previews[state]->SetColors(m_colors[state * 2], m_colors[state * 2 + 1]);
  SetColors(state, slot % 2 == 1, color);
}

void CPropPgeButtonColor::SetColors(int state, bool label, unsigned color) {
  if (!m_pDlgOwner) return;
  if (CWidgetButton* button = m_pDlgOwner->GetWidgetButton()) {
    auto element = std::make_unique<tw4800::editing::CUndoRedoElement>();
    element->SetElementType(tw4800::editing::kUndoColors);
    // All four colors are stored whichever one is edited, and before the button changes, so the
    // element holds the complete earlier set.
    element->SetButtonColors(true, 1, button->GetColorText(1));
    element->SetButtonColors(true, 0, button->GetColorText(0));
    element->SetButtonColors(false, 1, button->GetColor(1));
    element->SetButtonColors(false, 0, button->GetColor(0));
    element->SetWidgetButton(button);
    AddUndo(std::move(element));
    if (label) button->SetColorText(state, color);
    else button->SetColor(state, color);
  }
  SendToMainFrame(tw4800::editing::kPropsColors);
}

}  // namespace tw4800::props
