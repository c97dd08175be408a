/*
 * Draws a remote's hard keys as push buttons on a painted panel and ties the chosen key to an
 * action list editor. The two page classes differ only in the Layout table they hand to the shared
 * base. A click goes through SelectKey, which marks the key and lets UpdatePage fetch the matching
 * hardkey from the selected device or home folder. The editor gets that key back through a context
 * provider, so m_pKey must be set before the editor reloads. A double-click on either firm key
 * also opens a label dialog.
 */
#include "pages/PropPgeHardkeys.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

#include "core/TraceLog.h"
#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgLabel.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "pages/ActionListEditor.h"
#include "res/Resource.h"
#include "sheet/PropShtProperties.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {

// Compared with a key's id, not its index. The keys with these ids get the double-click filter and
// a tool tip text of their own.
constexpr int kFirmKey2 = 1034, kFirmKey3 = 1042;

// The remote's key panel, drawn behind the key buttons.
class CKeyPanel : public QWidget {
 public:
  explicit CKeyPanel(QWidget* parent) : QWidget(parent) { setFixedSize(134, 138); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(QColor(0xDD, 0xDD, 0xDD));
    // The half-pixel inset centres the one-pixel pen on whole pixels, so the smoothed outline
    // stays sharp and inside the widget.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    p.drawEllipse(QRectF(22, 24, 82, 78));  // the menu cross
  }
};

}  // namespace

namespace {

// A row holds id, index, name, glyph and place, and for Menu OK also a width and height. The first
// row is the key marked at the start. The three strings after the keys are ids for the action list
// editor, and the last value tells whether it offers IR codes.
CPropPgeHardkeys::Layout TW4800Layout() {
  return {"CPropPgeTW4800Hardkeys",
          {{1021, 7, "Volume Up", "V+", 0, 29},      {1022, 8, "Volume Down", "V-", 0, 55},
           {1023, 9, "Channel Up", "C+", 83, 29},    {1024, 10, "Channel Down", "C-", 83, 55},
           {1025, 11, "Menu Up", "\u25B2", 42, 17},  {1026, 12, "Menu Down", "\u25BC", 42, 69},
           {1027, 13, "Menu Left", "\u25C0", 15, 44}, {1028, 14, "Menu Right", "\u25B6", 67, 44},
           {1029, 15, "Menu OK", "OK", 32, 34, 45, 43}, {1030, 16, "Mute", "M", 0, 80},
           {1031, 17, "Exit", "Ex", 21, 91},         {1032, 18, "Menu", "Me", 58, 91},
           {1034, 4, "Firmkey 2", "F2", 24, 0},      {1042, 5, "Firmkey 3", "F3", 49, 0},
           {1045, 19, "Status Button", "St", 83, 80}},
          "1041",
          "1043",
          "1044",
          false};
}

// Indexes are shared with the table above but names need not be: 17 is Exit there and Function
// here. Ids can change their use too, as 1032 is the Menu key there and an editor id here.
CPropPgeHardkeys::Layout LXA720Layout() {
  return {"CPropPgeLXA720Hardkeys",
          {{1021, 7, "Volume Up", "V+", 0, 27},      {1022, 8, "Volume Down", "V-", 5, 64},
           {1023, 9, "Channel Up", "C+", 85, 27},    {1024, 10, "Channel Down", "C-", 80, 64},
           {1025, 11, "Menu Up", "\u25B2", 37, 25},  {1026, 12, "Menu Down", "\u25BC", 37, 64},
           {1027, 13, "Menu Left", "\u25C0", 22, 41}, {1028, 14, "Menu Right", "\u25B6", 63, 41},
           {1029, 15, "Menu OK", "OK", 37, 41},      {1030, 16, "Mute", "M", 23, 80},
           {1031, 17, "Function", "f", 61, 80},      {1034, 4, "Firmkey 2", "F2", 25, 2},
           {1042, 5, "Firmkey 3", "F3", 50, 2}},
          "1032",
          "1041",
          "1043",
          true};
}

}  // namespace

CPropPgeTW4800Hardkeys::CPropPgeTW4800Hardkeys(QWidget* parent) : CPropPgeHardkeys(TW4800Layout(), parent) {}
CPropPgeLXA720Hardkeys::CPropPgeLXA720Hardkeys(QWidget* parent) : CPropPgeHardkeys(LXA720Layout(), parent) {}

CPropPgeHardkeys::CPropPgeHardkeys(Layout layout, QWidget* parent)
    : CPropPage(tr("Hard buttons"), parent), m_layout(std::move(layout)) {
  auto* top = new QHBoxLayout(this);
  m_pPanel = new CKeyPanel(this);
  m_pPanel->setObjectName("1020");
  for (const Key& k : m_layout.keys) {
    auto* b = new QPushButton(QString::fromUtf8(k.glyph), m_pPanel);
    b->setObjectName(QString::number(k.id));
    b->setCheckable(true);
    // Checkable buttons with the same parent now act as one group: pressing one releases the
    // others, and a click on the pressed one leaves it down.
    b->setAutoExclusive(true);
    // Places of the key picture, widened to the buttons' size.
    b->setGeometry(k.x * 13 / 10 + 2, k.y * 5 / 4 + 2, k.w, k.h);
    QFont f = b->font();
    f.setPointSize(7);
    b->setFont(f);
    // clicked does not fire for setChecked, so CheckKey can mark buttons without coming back here.
    connect(b, &QPushButton::clicked, this, [this, index = k.index, name = k.name] {
      Trace(std::string(m_layout.className) + "::OnButton (" + name + ")", 10);
      SelectKey(index);
    });
    if (k.id == kFirmKey2 || k.id == kFirmKey3) b->installEventFilter(this);
    m_buttons.push_back(b);
  }
  top->addWidget(m_pPanel, 0, Qt::AlignTop);
  m_pEditor = new CActionListEditor({m_layout.normal, m_layout.special, m_layout.features}, this);
  if (!m_layout.offersIRCodes) m_pEditor->SetIRCodesOffered(false);
  // Reads m_pKey anew at each call, so the editor follows the current key. Without an owner or a
  // key the context stays empty.
  m_pEditor->SetContextProvider([this] {
    CActionListEditor::Context c;
    if (!m_pDlgOwner || !m_pKey) return c;
    c.document = m_pDlgOwner->GetDocument();
    c.holder = CActionHolder(m_pKey);
    // The IR folder is filled in for a device only; with the home folder selected it keeps its
    // default.
    if (m_pDlgOwner->GetSelection() == kStateDevice) c.irFolder = m_pDlgOwner->GetFolderDevice();
    return c;
  });
  top->addWidget(m_pEditor, 1);
  // Has to follow the loop, because CheckKey walks m_buttons side by side with the keys.
  CheckKey(Keys().front().index);
}

// Looks up by id, while SelectKey and CheckKey take the index. An unknown id gives null.
QPushButton* CPropPgeHardkeys::KeyButton(int id) const {
  for (size_t i = 0; i < Keys().size(); ++i)
    if (Keys()[i].id == id) return m_buttons[i];
  return nullptr;
}

// Gives null without an owner or for a selection that is neither device nor home; callers must
// allow for that.
CFolder* CPropPgeHardkeys::Folder() const {
  if (!m_pDlgOwner) return nullptr;
  if (m_pDlgOwner->GetSelection() == kStateDevice) return m_pDlgOwner->GetFolderDevice();
  if (m_pDlgOwner->GetSelection() == kStateHome) return m_pDlgOwner->GetFolderHome();
  return nullptr;
}

// CheckKey comes first because it stores the index that UpdatePage looks up. The other way round,
// the editor would show the previous key's actions.
void CPropPgeHardkeys::SelectKey(int index) {
  CheckKey(index);
  UpdatePage();
}

void CPropPgeHardkeys::CheckKey(int index) {
  m_nIndex = index;
  // The current key is drawn pushed, as the remote's pressed key: dark with light text.
  QPalette pushed = m_pPanel->palette();
  pushed.setColor(QPalette::Button, pushed.color(QPalette::Dark));
  pushed.setColor(QPalette::ButtonText, pushed.color(QPalette::BrightText));
  for (size_t i = 0; i < Keys().size(); ++i) {
    const bool current = Keys()[i].index == index;
    m_buttons[i]->setChecked(current);
    // Giving the panel's palette to the other buttons takes the pushed colours off the key that
    // was current before.
    m_buttons[i]->setPalette(current ? pushed : m_pPanel->palette());
  }
}

void CPropPgeHardkeys::OnInitDialog() {
  // Drops the key of an earlier folder, so the context provider returns an empty context until
  // UpdatePage finds a new one.
  m_pKey = nullptr;
  CheckKey(Keys().front().index);
}

void CPropPgeHardkeys::UpdatePage() {
  Trace(std::string(m_layout.className) + "::UpdatePage", 40);
  if (!HasWindow()) return;
  CFolder* folder = Folder();
  m_pKey = folder ? folder->GetHardkey(m_nIndex) : nullptr;
  // Without a folder the tool tips are left as they are; with one, a key it lacks gets an empty
  // tip.
  if (folder) {
    for (size_t i = 0; i < Keys().size(); ++i) {
      CHardkey* key = folder->GetHardkey(Keys()[i].index);
      QString tip = key ? BytesToQString(key->GetHardkeyName()) : QString();
      if (key && (Keys()[i].id == kFirmKey2 || Keys()[i].id == kFirmKey3))
        tip = QString::fromStdString(tw4800::res::FormatResourceString(kStrFirmkeyTip, tip.toStdString()));
      m_buttons[i]->setToolTip(tip);
    }
  }
  // Runs even when there is no key, so the editor does not go on showing the last one.
  m_pEditor->Reload();
}

void CPropPgeHardkeys::EditLabel(int index) {
  Trace(std::string(m_layout.className) + "::OnDoubleclickedButton", 10);
  CFolder* folder = Folder();
  CHardkey* key = folder ? folder->GetHardkey(index) : nullptr;
  if (!key) return;
  CDlgLabel dlg(this);
  dlg.m_strLabel = key->GetHardkeyLabel();
  if (!CActionListEditor::RunDialog(dlg)) return;
  // A cancelled dialog or an unchanged label returns before the document is marked as modified.
  if (dlg.m_strLabel == key->GetHardkeyLabel()) return;
  key->SetHardkeyLabel(dlg.m_strLabel);
  // The owner needs no test here, since Folder() gives a folder only when one is set.
  if (CDocBase* doc = m_pDlgOwner->GetDocument()) doc->SetModified(true);
  UpdatePage();
}

bool CPropPgeHardkeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (size_t i = 0; i < Keys().size(); ++i)
      if (m_buttons[i] == watched) {
        // Selecting first makes the page show the key whose label is being edited. Returning true
        // keeps the event from the button, so the second press is not handled there as well.
        SelectKey(Keys()[i].index);
        EditLabel(Keys()[i].index);
        return true;
      }
  }
  return CPropPage::eventFilter(watched, event);
}

}  // namespace tw4800::props
