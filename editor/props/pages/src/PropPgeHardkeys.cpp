#include "pages/PropPgeHardkeys.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgLabel.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "pages/ActionListEditor.h"
#include "res/Resource.h"
#include "sheet/PropShtProperties.h"
#include "shell/TraceLog.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {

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
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    p.drawEllipse(QRectF(22, 24, 82, 78));  // the menu cross
  }
};

}  // namespace

const std::array<CPropPgeHardkeys::Key, 15>& CPropPgeHardkeys::Keys() {
  static const std::array<Key, 15> keys = {{
      {1021, 7, "Volume Up", 0, 29},     {1022, 8, "Volume Down", 0, 55},   {1023, 9, "Channel Up", 83, 29},
      {1024, 10, "Channel Down", 83, 55}, {1025, 11, "Menu Up", 42, 17},     {1026, 12, "Menu Down", 42, 69},
      {1027, 13, "Menu Left", 15, 44},   {1028, 14, "Menu Right", 67, 44},  {1029, 15, "Menu OK", 32, 34},
      {1030, 16, "Mute", 0, 80},         {1031, 17, "Exit", 21, 91},        {1032, 18, "Menu", 58, 91},
      {1034, 4, "Firmkey 2", 24, 0},     {1042, 5, "Firmkey 3", 49, 0},     {1045, 19, "Status Button", 83, 80},
  }};
  return keys;
}

CPropPgeHardkeys::CPropPgeHardkeys(QWidget* parent) : CPropPage(tr("Hard buttons"), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_pPanel = new CKeyPanel(this);
  m_pPanel->setObjectName("1020");
  const QString glyphs[15] = {"V+", "V-", "C+", "C-", QString::fromUtf8("\u25B2"), QString::fromUtf8("\u25BC"),
                              QString::fromUtf8("\u25C0"), QString::fromUtf8("\u25B6"), "OK", "M", "Ex", "Me",
                              "F2", "F3", "St"};
  for (size_t i = 0; i < Keys().size(); ++i) {
    const Key& k = Keys()[i];
    auto* b = new QPushButton(glyphs[i], m_pPanel);
    b->setObjectName(QString::number(k.id));
    b->setCheckable(true);
    b->setAutoExclusive(true);
    // Places of the key picture, widened to the buttons' size.
    b->setGeometry(k.x * 13 / 10 + 2, k.y * 5 / 4 + 2, 20, 18);
    QFont f = b->font();
    f.setPointSize(7);
    b->setFont(f);
    connect(b, &QPushButton::clicked, this, [this, index = k.index, name = k.name] {
      Trace(std::string("CPropPgeHardkeys::OnButton (") + name + ")", 10);
      SelectKey(index);
    });
    if (k.id == kFirmKey2 || k.id == kFirmKey3) b->installEventFilter(this);
    m_buttons[i] = b;
  }
  top->addWidget(m_pPanel, 0, Qt::AlignTop);
  m_pEditor = new CActionListEditor({"1041", "1043", "1044"}, this);
  m_pEditor->SetContextProvider([this] {
    CActionListEditor::Context c;
    if (!m_pDlgOwner || !m_pKey) return c;
    c.document = m_pDlgOwner->GetDocument();
    c.holder = CActionHolder(m_pKey);
    return c;
  });
  top->addWidget(m_pEditor, 1);
  layout->addLayout(top);
  m_buttons[0]->setChecked(true);
}

QPushButton* CPropPgeHardkeys::KeyButton(int id) const {
  for (size_t i = 0; i < Keys().size(); ++i)
    if (Keys()[i].id == id) return m_buttons[i];
  return nullptr;
}

CFolder* CPropPgeHardkeys::Folder() const {
  if (!m_pDlgOwner) return nullptr;
  if (m_pDlgOwner->GetSelection() == kStateDevice) return m_pDlgOwner->GetFolderDevice();
  if (m_pDlgOwner->GetSelection() == kStateHome) return m_pDlgOwner->GetFolderHome();
  return nullptr;
}

void CPropPgeHardkeys::SelectKey(int index) {
  m_nIndex = index;
  for (size_t i = 0; i < Keys().size(); ++i) m_buttons[i]->setChecked(Keys()[i].index == index);
  UpdatePage();
}

void CPropPgeHardkeys::UpdatePage() {
  Trace("CPropPgeHardkeys::UpdatePage", 40);
  if (!HasWindow()) return;
  CFolder* folder = Folder();
  m_pKey = folder ? folder->GetHardkey(m_nIndex) : nullptr;
  if (folder) {
    for (size_t i = 0; i < Keys().size(); ++i) {
      CHardkey* key = folder->GetHardkey(Keys()[i].index);
      QString tip = key ? BytesToQString(key->GetHardkeyName()) : QString();
      if (key && (Keys()[i].id == kFirmKey2 || Keys()[i].id == kFirmKey3))
        tip = QString::fromStdString(tw4800::res::FormatResourceString(kStrFirmkeyTip, tip.toStdString()));
      m_buttons[i]->setToolTip(tip);
    }
  }
  m_pEditor->Reload();
  // The home folder's keys take no IR codes.
  if (m_pDlgOwner && m_pDlgOwner->GetSelection() == kStateHome) m_pEditor->AddIRCodeButton()->setEnabled(false);
}

void CPropPgeHardkeys::EditLabel(int index) {
  Trace("CPropPgeHardkeys::OnDoubleclickedButton", 10);
  CFolder* folder = Folder();
  CHardkey* key = folder ? folder->GetHardkey(index) : nullptr;
  if (!key) return;
  CDlgLabel dlg(this);
  dlg.m_strLabel = key->GetHardkeyLabel();
  if (!CActionListEditor::RunDialog(dlg)) return;
  if (dlg.m_strLabel == key->GetHardkeyLabel()) return;
  key->SetHardkeyLabel(dlg.m_strLabel);
  if (CDocBase* doc = m_pDlgOwner->GetDocument()) doc->SetModified(true);
  UpdatePage();
}

bool CPropPgeHardkeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (size_t i = 0; i < Keys().size(); ++i)
      if (m_buttons[i] == watched) {
        SelectKey(Keys()[i].index);
        EditLabel(Keys()[i].index);
        return true;
      }
  }
  return CPropPage::eventFilter(watched, event);
}

}  // namespace tw4800::props
