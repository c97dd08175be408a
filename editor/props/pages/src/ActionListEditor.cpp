/*
 * Shows the ordered actions of one button or hard key in a tree, and lets the user change that
 * list or pick a built-in function in its place. A handler that changes the model first fetches a
 * fresh context through Ready, runs a modal dialog where one is needed, changes the model through
 * CActionHolder, adjusts the tree to match, and ends in Modified. Each tree item carries the
 * pointer of its action, because an action without a text gets no item and rows may then differ
 * from list indexes. Reload goes the other way and rebuilds the controls from the model, with
 * m_bLoading holding back the combo's handler.
 */
#include "pages/ActionListEditor.h"

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/TraceLog.h"
#include "dbui/DlgAddIRCode.h"
#include "dialogs/DeviceKeyboard.h"
#include "dialogs/DlgAddBeep.h"
#include "dialogs/DlgCreateJump.h"
#include "dialogs/DlgCreateLink.h"
#include "editing/DeviceFontText.h"
#include "model/Action.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "model/Hardkey.h"
#include "model/Widget.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;

namespace tw4800::props {

// ---- CActionHolder ----

int CActionHolder::Count() const { return m_pButton ? m_pButton->GetNrOfActions() : m_pKey ? m_pKey->GetNrOfActions() : 0; }
// Like the other accessors, this asks the button first, then the key; the constructors set at most
// one of them. Without an owner the result is null.
CAction* CActionHolder::At(int index) const {
  return m_pButton ? m_pButton->GetAction(index) : m_pKey ? m_pKey->GetAction(index) : nullptr;
}
// A negative result means that the action was not taken, and the callers then delete it
// themselves. Without an owner that is the result too.
int CActionHolder::Add(CAction* action) const {
  return m_pButton ? m_pButton->AddAction(action) : m_pKey ? m_pKey->AddAction(action) : -1;
}
bool CActionHolder::Remove(int index) const {
  return m_pButton ? m_pButton->RemoveAction(index) : m_pKey ? m_pKey->RemoveAction(index) : false;
}
bool CActionHolder::Set(int index, CAction* action) const {
  return m_pButton ? m_pButton->SetAction(index, action) : m_pKey ? m_pKey->SetAction(index, action) : false;
}
// Compares pointers, not contents, so an action pointer kept in a tree item can be checked against
// the list before it is dereferenced. A null action ends the loop at once and gives -1.
int CActionHolder::IndexOf(const CAction* action) const {
  for (int i = 0; action && i < Count(); ++i)
    if (At(i) == action) return i;
  return -1;
}
int CActionHolder::GetGID() const { return m_pButton ? m_pButton->GetGID() : m_pKey ? m_pKey->GetGID() : -1; }
void CActionHolder::SetGID(int gid) const {
  if (m_pButton) m_pButton->SetGID(gid);
  if (m_pKey) m_pKey->SetGID(gid);
}

int CActionHolder::GetFunctionID() const {
  return m_pButton ? m_pButton->GetFunctionID().GetFunctionId() : m_pKey ? m_pKey->GetFunctionID().GetFunctionId() : -1;
}
// The model takes the id wrapped in a CFunctionID. Without an owner the call has no effect.
void CActionHolder::SetFunctionID(int id) const {
  CFunctionID function;
  function.SetFunctionId(id);
  if (m_pButton) m_pButton->SetFunctionID(function);
  if (m_pKey) m_pKey->SetFunctionID(function);
}

// ---- the editor ----

namespace {

// Kept apart from Qt::UserRole itself, which holds the item's kind.
constexpr int kRoleAction = Qt::UserRole + 10;

// One runner shared by all editors, created at first use, so it can be set before any editor
// exists.
CActionListEditor::DialogRunner& Runner() {
  static CActionListEditor::DialogRunner runner;
  return runner;
}

QIcon ItemIcon(int kind) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  switch (kind) {
    case kItemBeep:  // a loudspeaker
      p.setBrush(Qt::black);
      p.drawPolygon(QPolygon({QPoint(2, 6), QPoint(5, 6), QPoint(9, 2), QPoint(9, 14), QPoint(5, 10), QPoint(2, 10)}));
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree: the arc starts at -60 degrees and spans
      // 120, which puts the sound wave on the right of the loudspeaker.
      p.drawArc(8, 4, 6, 8, -60 * 16, 120 * 16);
      break;
    case kItemDelay:  // a clock
      p.setBrush(Qt::white);
      p.drawEllipse(1, 1, 14, 14);
      p.drawLine(8, 8, 8, 3);
      p.drawLine(8, 8, 11, 10);
      break;
    case kItemIRCode:  // a beam
      p.setBrush(QColor(0x55, 0x55, 0x55));
      p.drawRect(1, 5, 6, 6);
      p.drawLine(8, 8, 15, 8);
      p.drawLine(8, 6, 14, 2);
      p.drawLine(8, 10, 14, 14);
      break;
    case kItemJump:  // an arrow to a page
      p.setBrush(Qt::white);
      p.drawRect(8, 2, 7, 12);
      p.drawLine(1, 8, 7, 8);
      p.drawLine(4, 5, 7, 8);
      p.drawLine(4, 11, 7, 8);
      break;
    default:  // a chain link
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(1, 5, 8, 6, 3, 3);
      p.drawRoundedRect(7, 5, 8, 6, 3, 3);
      break;
  }
  return QIcon(pixmap);
}

// Fills the first "%s" with `a` and the next with `b`: "Jump to %s - %s" with "TV" and "Main"
// gives "Jump to TV - Main". Building a std::string avoids a fixed buffer that long folder names
// would overrun or be cut by.
std::string Format(const char* format, const std::string& a, const std::string& b) {
  std::string out = format;
  const auto put = [&out](const std::string& value) {
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
  };
  put(a);
  put(b);
  return out;
}

// One decimal is shown: a delay of 2.5 reads "Delay 2.5 sec" with the unit and "Delay 2.5" without
// it.
std::string DelayText(const CActionDelay* delay, bool unit) {
  char text[64];
  std::snprintf(text, sizeof text, unit ? "Delay %1.1f sec" : "Delay %1.1f",
                static_cast<double>(delay->GetDelay()));
  return text;
}

// The control id becomes the object name. With a null `into` the caller has to place the button
// itself, as the constructor does for the grid column.
QPushButton* MakeButton(QWidget* parent, const char* id, const QString& text, QLayout* into) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(id);
  if (into) into->addWidget(b);
  return b;
}

}  // namespace

void CActionListEditor::SetDialogRunner(DialogRunner runner) { Runner() = std::move(runner); }

// With no runner set, the dialog runs its own modal loop; setting an empty runner brings that
// back.
bool CActionListEditor::RunDialog(QDialog& dialog) {
  if (Runner()) return Runner()(dialog);
  return dialog.exec() == QDialog::Accepted;
}

// The pointer is stored as an integer and read back without a check that the action still exists.
// Callers pass it to CActionHolder::IndexOf before they use it.
CAction* CActionListEditor::ItemAction(const QTreeWidgetItem* item) {
  return item ? reinterpret_cast<CAction*>(item->data(0, kRoleAction).value<quintptr>()) : nullptr;
}

// An empty result makes AddItem leave the action out of the tree. `kind` may be null, and it is
// left unset on some of the paths that give no text.
std::string CActionListEditor::ItemText(const CAction* action, int* kind) {
  if (!action) return {};
  switch (action->GetActionType()) {
    case kActionIRCode: {
      auto* ir = static_cast<const CActionIRCode*>(action);
      if (kind) *kind = kItemIRCode;
      if (ir->GetIRCodeType() == kIRCodeNormal || ir->GetIRCodeType() == kIRCodeSpecific) return "IR Code";
      if (ir->GetIRCodeType() == kIRCodeLearned) return "Learned IR Code";
      return {};
    }
    case kActionAlias: {
      auto* alias = static_cast<const CActionAlias*>(action);
      CFolder* device = alias->GetFolderDevice();
      // All three alias kinds need a device; a jump also needs its page, a button link its page
      // and button, and a key link its key. An alias that lacks one of these gets no text.
      if (!device) return {};
      if (alias->GetAliasType() == kAliasJump && alias->GetFolderPage()) {
        if (kind) *kind = kItemJump;
        return Format("Jump to %s - %s", device->GetFolderName(), alias->GetFolderPage()->GetFolderName());
      }
      if (alias->GetAliasType() == kAliasButtonLink && alias->GetFolderPage() && alias->GetWidgetButton()) {
        if (kind) *kind = kItemLink;
        return Format("Link to %s - %s", device->GetFolderName(), alias->GetFolderPage()->GetFolderName()) + " - " +
               alias->GetWidgetButton()->GetLabel();
      }
      if (alias->GetAliasType() == kAliasHardkeyLink && alias->GetHardkey()) {
        if (kind) *kind = kItemLink;
        const std::string label = alias->GetHardkey()->GetHardkeyLabel();
        // The key's own label wins; a key with an empty label is shown by its name instead.
        return Format("Link to %s - %s", device->GetFolderName(), label.empty() ? alias->GetHardkey()->GetHardkeyName() : label);
      }
      return {};
    }
    case kActionBeep: {
      if (kind) *kind = kItemBeep;
      char text[64];
      std::snprintf(text, sizeof text, "Freq: %d Hz", static_cast<const CActionBeep*>(action)->GetFrequency());
      return text;
    }
    case kActionDelay:
      if (kind) *kind = kItemDelay;
      return DelayText(static_cast<const CActionDelay*>(action), true);
    default: return {};
  }
}

CActionListEditor::CActionListEditor(Ids ids, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pNormal = new QRadioButton(tr("Normal Actions"), this);
  m_pNormal->setObjectName(ids.normal);
  layout->addWidget(m_pNormal);
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  m_pTree = new QTreeWidget(group);
  m_pTree->setObjectName("1018");
  m_pTree->setHeaderHidden(true);
  m_pTree->setRootIsDecorated(false);
  m_pTree->setFont(tw4800::editing::DeviceFont());
  m_pTree->setMinimumWidth(180);
  // The tree spans all seven grid rows. The five add buttons take rows 0 to 4 of the last column,
  // row 5 stretches, and Delete sits in row 6.
  grid->addWidget(m_pTree, 0, 0, 7, 1);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  m_pUp = MakeButton(group, "1038", QString::fromUtf8("\u25B2"), moves);
  m_pUp->setToolTip(tr("Move action up"));
  m_pDown = MakeButton(group, "1039", QString::fromUtf8("\u25BC"), moves);
  m_pDown->setToolTip(tr("Move action down"));
  for (QPushButton* b : {m_pUp, m_pDown}) b->setFixedWidth(28);
  grid->addLayout(moves, 0, 1, 7, 1);
  m_pAddIR = MakeButton(group, "1033", tr("Add IR Code ..."), nullptr);
  m_pAddLink = MakeButton(group, "1059", tr("Create Link ..."), nullptr);
  m_pAddDelay = MakeButton(group, "1035", tr("Add Delay ..."), nullptr);
  m_pAddBeep = MakeButton(group, "1036", tr("Add Beep ..."), nullptr);
  m_pAddJump = MakeButton(group, "1037", tr("Create Jump ..."), nullptr);
  m_pDelete = MakeButton(group, "1040", tr("Delete Action"), nullptr);
  // Parallel to `column` below, so both arrays must keep the same order. The beep's kind is 0, so
  // -1 marks the Delete button as having no icon.
  const int kinds[6] = {kItemIRCode, kItemLink, kItemDelay, kItemBeep, kItemJump, -1};
  QPushButton* column[6] = {m_pAddIR, m_pAddLink, m_pAddDelay, m_pAddBeep, m_pAddJump, m_pDelete};
  for (int i = 0; i < 6; ++i) {
    if (kinds[i] >= 0) column[i]->setIcon(ItemIcon(kinds[i]));
    grid->addWidget(column[i], i < 5 ? i : 6, 2);
  }
  grid->setRowStretch(5, 1);
  layout->addWidget(group, 1);
  // Both radio buttons are direct children of this widget, not of the group boxes; that shared
  // parent is what makes Qt treat them as exclusive.
  m_pSpecial = new QRadioButton(tr("Special Action"), this);
  m_pSpecial->setObjectName(ids.special);
  layout->addWidget(m_pSpecial);
  auto* features = new QGroupBox(this);
  auto* fl = new QHBoxLayout(features);
  fl->addWidget(new QLabel(tr("Features:"), features));
  m_pCombo = new QComboBox(features);
  m_pCombo->setObjectName(ids.features);
  m_pCombo->setMinimumWidth(160);
  fl->addWidget(m_pCombo);
  fl->addStretch();
  layout->addWidget(features);

  connect(m_pAddBeep, &QPushButton::clicked, this, &CActionListEditor::OnAddBeep);
  connect(m_pAddDelay, &QPushButton::clicked, this, &CActionListEditor::OnAddDelay);
  connect(m_pAddIR, &QPushButton::clicked, this, &CActionListEditor::OnAddIRCode);
  connect(m_pAddJump, &QPushButton::clicked, this, &CActionListEditor::OnCreateJump);
  connect(m_pAddLink, &QPushButton::clicked, this, &CActionListEditor::OnCreateLink);
  connect(m_pDelete, &QPushButton::clicked, this, &CActionListEditor::OnDelete);
  connect(m_pUp, &QPushButton::clicked, this, &CActionListEditor::OnMoveUp);
  connect(m_pDown, &QPushButton::clicked, this, &CActionListEditor::OnMoveDown);
  connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnEdit(item); });
  // `clicked` comes from the user and not from setChecked, so Reload can set the radio buttons
  // without running these handlers.
  connect(m_pNormal, &QRadioButton::clicked, this, [this] { OnActionTypeActions(true); });
  connect(m_pSpecial, &QRadioButton::clicked, this, &CActionListEditor::OnActionTypeGids);
  // `activated` is likewise not sent for setCurrentIndex. Code that resets the combo and wants the
  // model to follow must call OnSelchangeGid itself, as OnActionTypeActions does.
  connect(m_pCombo, &QComboBox::activated, this, [this] { OnSelchangeGid(); });
}

// Switching off hides the button at once; switching on takes effect at the next Reload, which also
// looks at the document's edition.
void CActionListEditor::SetIRCodesOffered(bool offered) {
  m_bIRCodesOffered = offered;
  if (!offered) m_pAddIR->hide();
}

// Fills `c` from the provider and demands both a document and an owner. On false `c` may be empty
// or half filled, so handlers return without using it.
bool CActionListEditor::Ready(Context& c) const {
  if (!m_context) return false;
  c = m_context();
  return c.document && c.holder.IsSet();
}

// The flag is set before the signal goes out, so receivers already find the document marked as
// modified.
void CActionListEditor::Modified(CDocBase* document) {
  if (document) document->SetModified(true);
  emit modelChanged();
}

// The list controls and the feature combo are enabled in opposition, since an owner uses one or
// the other.
void CActionListEditor::EnableList(bool enable) {
  // The explicit element type is needed because the buttons and the tree have different pointer
  // types.
  for (QWidget* w : std::initializer_list<QWidget*>{m_pAddLink, m_pAddDelay, m_pAddBeep, m_pAddJump, m_pDelete,
                                                    m_pUp, m_pDown, m_pTree})
    w->setEnabled(enable);
  // IR codes need a folder whose code set they come from (none for the home folder's keys).
  Context c;
  // Ready is not used here: the controls must also be set when there is no document or owner.
  // Without a provider irFolder stays null and the IR button is disabled.
  if (m_context) c = m_context();
  m_pAddIR->setEnabled(enable && c.irFolder);
  m_pCombo->setEnabled(!enable);
}

// Differs from ItemText only for a delay on a hard key: 2.5 reads "Delay 2.5" right after the add
// or edit, and "Delay 2.5 sec" once Reload has run.
std::string CActionListEditor::EditedItemText(const CAction* action, const CActionHolder& holder,
                                              int* kind) {
  // The hard-key pages write a delay without its unit; the next refresh of the list adds it.
  if (action && holder.Hardkey() && action->GetActionType() == kActionDelay) {
    if (kind) *kind = kItemDelay;
    return DelayText(static_cast<const CActionDelay*>(action), false);
  }
  return ItemText(action, kind);
}

// A negative `at` appends. An action without a text stays in the holder but gets no item, so a row
// must not be taken for a list index.
void CActionListEditor::AddItem(CAction* action, int at, const CActionHolder* edited) {
  int kind = kItemIRCode;
  const std::string text =
      edited ? EditedItemText(action, *edited, &kind) : ItemText(action, &kind);
  if (text.empty()) return;
  auto* item = new QTreeWidgetItem;
  item->setText(0, BytesToQString(text));
  item->setIcon(0, ItemIcon(kind));
  item->setData(0, Qt::UserRole, kind);
  // The item names its action, so that edits, moves and deletes reach it whatever items are
  // missing for other actions.
  item->setData(0, kRoleAction, QVariant::fromValue(reinterpret_cast<quintptr>(action)));
  if (at < 0) m_pTree->addTopLevelItem(item);
  else m_pTree->insertTopLevelItem(at, item);
}

// The combo is filled before the owner's function is looked up in it, and the flag stays set until
// the items are in place. Clearing the tree deletes its items, so item pointers held from before
// are dead afterwards.
void CActionListEditor::Reload() {
  m_bLoading = true;
  m_pTree->clear();
  Context c;
  if (m_context) c = m_context();
  if (c.document) {
    m_pAddIR->setVisible(m_bIRCodesOffered && c.document->GetEdition() == Edition::LXA720);
    m_pCombo->clear();
    // The value 0 stands for no function here; OnSelchangeGid turns it into the model's -1.
    m_pCombo->addItem(tr("(NONE)"), 0);
    std::vector<std::pair<QString, int>> gids;
    for (int i = 0; i < c.document->GetNrOfGIDs(); ++i)
      gids.emplace_back(BytesToQString(c.document->GetGID(i).GetName()), c.document->GetGID(i).GetGID());
    // Sorting by name is harmless to the ids, because each one travels with its name into the
    // entry's data.
    std::sort(gids.begin(), gids.end());
    for (const auto& [name, id] : gids) m_pCombo->addItem(name, id);
    m_pCombo->setCurrentIndex(0);
  }
  if (c.holder.IsSet()) {
    const int gid = c.holder.GetGID();
    // Both -1 and 1 count as no built-in function. A 1 stays in the model until the user clicks
    // the normal radio button, which writes -1.
    if (gid == -1 || gid == 1) {
      // Shown as the action list; the model is not touched by merely looking at it.
      m_pNormal->setChecked(true);
      m_pCombo->setCurrentIndex(0);
      EnableList(true);
    } else {
      m_pSpecial->setChecked(true);
      // The entry is found by its name. If there is no such entry, the combo stays on "(NONE)"
      // while the special radio button is checked.
      const int at = c.document ? m_pCombo->findText(BytesToQString(c.document->GetGIDName(gid))) : -1;
      if (at >= 0) m_pCombo->setCurrentIndex(at);
      EnableList(false);
    }
    // The items are filled in for both choices, so an owner with a built-in function still shows
    // its actions in the disabled tree.
    for (int i = 0; i < c.holder.Count(); ++i) AddItem(c.holder.At(i));
  }
  m_bLoading = false;
}

// Goes back to "(NONE)" and, for a user's click, stores that as the choice, which clears the
// owner's function. With `byUser` false only the controls change.
void CActionListEditor::OnActionTypeActions(bool byUser) {
  Trace("CActionListEditor::OnActiontypeActions", 10);
  EnableList(true);
  m_pCombo->setCurrentIndex(0);
  if (byUser) OnSelchangeGid();
}

// Only enables the combo. The model keeps its value until an entry is picked, so a Reload before
// that shows the normal choice again.
void CActionListEditor::OnActionTypeGids() {
  Trace("CActionListEditor::OnActiontypeGids", 10);
  EnableList(false);
}

void CActionListEditor::OnSelchangeGid() {
  Trace("CActionListEditor::OnSelchangeGid", 10);
  if (m_bLoading || m_pCombo->currentIndex() < 0) return;
  int gid = m_pCombo->currentData().toInt();
  if (gid == 0) gid = -1;
  Context c;
  if (!Ready(c)) return;
  // Choosing the entry that already applies must not mark the document as modified.
  if (c.holder.GetGID() == gid) return;
  c.holder.SetGID(gid);
  Modified(c.document);
}

void CActionListEditor::OnAddBeep() {
  Trace("CActionListEditor::OnAddbeep", 10);
  Context c;
  if (!Ready(c)) return;
  // The dialog runs before anything is allocated, so a cancel has nothing to undo.
  CDlgAddBeep dlg(this);
  if (!RunDialog(dlg)) return;
  auto* beep = new CActionBeep();
  beep->SetActionType(kActionBeep);
  beep->SetFrequency(dlg.GetFrequency());
  beep->SetVolume(static_cast<float>(dlg.GetVolume()));
  beep->SetDuration(dlg.GetDurationTenths());
  // Until the holder accepts the action, this method owns it and must free it on refusal. The item
  // is added only after the model has the action.
  if (c.holder.Add(beep) < 0) {
    delete beep;
    return;
  }
  AddItem(beep);
  Modified(c.document);
}

void CActionListEditor::OnAddDelay() {
  Trace("CActionListEditor::OnAdddelay", 10);
  Context c;
  if (!Ready(c)) return;
  CDlgAddDelay dlg(this);
  if (!RunDialog(dlg)) return;
  auto* delay = new CActionDelay();
  delay->SetActionType(kActionDelay);
  delay->SetDelay(dlg.GetDelay());
  if (c.holder.Add(delay) < 0) {
    delete delay;
    return;
  }
  // Passing the holder selects the text of an add, which for a hard key leaves out the unit.
  AddItem(delay, -1, &c.holder);
  Modified(c.document);
}

// Starts the dialog with the folder's device, brand and code set, if it is a device folder with
// valid data; otherwise the dialog keeps its own initial ids. A result of -1 tells callers to
// change nothing.
int CActionListEditor::ChooseFunction(const Context& c, int preselected) {
  CDlgAddIRCode dlg(this);
  dlg.m_pDocument = c.document;
  // The type check is what makes the cast to CFolderDevice below valid.
  if (c.irFolder && c.irFolder->GetFolderType() == kFolderDevice) {
    const CExtendedData data = static_cast<CFolderDevice*>(c.irFolder)->GetExtendedData();
    if (data.IsValid()) {
      dlg.m_nDeviceId = data.GetDeviceId().GetDeviceId();
      dlg.m_nBrandId = data.GetBrandId().GetBrandId();
      dlg.m_nCodeSetId = data.GetCodeSetId().GetCodeSetId();
    }
  }
  dlg.m_nFunctionId = preselected;
  dlg.m_bSelectDevice = 0;
  dlg.OnInitDialog();
  // The dialog's own result must be Accepted as well, so a replaced runner that returns true
  // without accepting the dialog counts as a cancel.
  if (!RunDialog(dlg) || dlg.result() != QDialog::Accepted) return -1;
  if (dlg.m_nFunctionId == -1) {
    // OK without a complete choice keeps what the owner sends.
    tw4800::ui::messageBox("No function of the IR-code database was chosen; the actions stay as they were.",
                           "Add IR Code", tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Information);
  }
  return dlg.m_nFunctionId;
}

void CActionListEditor::OnAddIRCode() {
  Trace("CActionListEditor::OnAddircode", 10);
  Context c;
  if (!Ready(c) || !c.irFolder) return;
  const int function = ChooseFunction(c, -1);
  if (function == -1) return;
  auto* ir = new CActionIRCode();
  ir->SetActionType(kActionIRCode);
  ir->SetIRCodeType(kIRCodeNormal);
  ir->SetDurationType(0);
  ir->SetDuraration(0);
  // The function id is set only after the add succeeds; a refused add must not change what the
  // owner's existing IR-code actions send.
  if (c.holder.Add(ir) < 0) {
    delete ir;
    return;
  }
  // One function id per owner: the earlier IR-code actions send the new one too.
  c.holder.SetFunctionID(function);
  AddItem(ir);
  Modified(c.document);
}

void CActionListEditor::OnCreateJump() {
  Trace("CActionListEditor::OnCreatejump", 10);
  Context c;
  if (!Ready(c)) return;
  CDlgCreateJump dlg(this);
  dlg.SetCurrentFolder(c.page);
  dlg.SetDocument(c.document);
  // Both targets are needed: they are dereferenced below for their link counts, and a jump without
  // them would get no item.
  if (!RunDialog(dlg) || !dlg.GetFolderDevice() || !dlg.GetFolderPage()) return;
  auto* alias = new CActionAlias();
  alias->SetActionType(kActionAlias);
  alias->SetAliasType(kAliasJump);
  alias->SetFolderDevice(dlg.GetFolderDevice());
  alias->SetFolderPage(dlg.GetFolderPage());
  // The link counts rise only after the holder has taken the alias, so a refusal leaves the
  // targets' counts unchanged.
  if (c.holder.Add(alias) < 0) {
    delete alias;
    return;
  }
  dlg.GetFolderPage()->IncreaseLink();
  dlg.GetFolderDevice()->IncreaseLink();
  AddItem(alias);
  Modified(c.document);
}

void CActionListEditor::OnCreateLink() {
  Trace("CActionListEditor::OnCreatelink", 10);
  Context c;
  if (!Ready(c)) return;
  CDlgCreateLink dlg(this);
  dlg.SetDocument(c.document);
  // One of these two is null, depending on the kind of owner.
  dlg.SetCurrentWidget(c.holder.Button());
  dlg.SetCurrentHardkey(c.holder.Hardkey());
  if (!RunDialog(dlg)) return;
  auto* alias = new CActionAlias();
  alias->SetActionType(kActionAlias);
  // The alias is filled only when the dialog gave every target of the chosen link type; an
  // incomplete choice ends in the last branch, which frees it.
  if (dlg.GetLinkType() == CDlgCreateLink::kLinkHardkey && dlg.GetFolderDevice() && dlg.GetHardkey()) {
    alias->SetAliasType(kAliasHardkeyLink);
    alias->SetFolderDevice(dlg.GetFolderDevice());
    alias->SetHardkey(dlg.GetHardkey());
  } else if (dlg.GetLinkType() == CDlgCreateLink::kLinkButton && dlg.GetFolderDevice() && dlg.GetFolderPage() &&
             dlg.GetWidgetButton()) {
    alias->SetAliasType(kAliasButtonLink);
    alias->SetFolderDevice(dlg.GetFolderDevice());
    alias->SetFolderPage(dlg.GetFolderPage());
    alias->SetWidgetButton(dlg.GetWidgetButton());
  } else {
    delete alias;
    return;
  }
  if (c.holder.Add(alias) < 0) {
    delete alias;
    return;
  }
  // The device is counted for both link types, then either the key or the page and the button.
  // OnEdit lowers the same set when the target changes, so the two must stay in step.
  alias->GetFolderDevice()->IncreaseLink();
  if (alias->GetAliasType() == kAliasHardkeyLink) {
    alias->GetHardkey()->IncreaseLink();
  } else {
    alias->GetFolderPage()->IncreaseLink();
    alias->GetWidgetButton()->IncreaseLink();
  }
  AddItem(alias);
  Modified(c.document);
}

void CActionListEditor::OnEdit(QTreeWidgetItem* item) {
  Trace("CActionListEditor::OnDblclkActions", 10);
  Context c;
  if (!Ready(c) || !item) return;
  CAction* action = ItemAction(item);
  // Must come before the switch reads the action: an item whose action has left the list would
  // point at something that may be gone. It also catches a null action.
  if (c.holder.IndexOf(action) < 0) return;
  switch (action->GetActionType()) {
    case kActionBeep: {
      auto* beep = static_cast<CActionBeep*>(action);
      CDlgAddBeep dlg(this);
      dlg.SetVolume(static_cast<int>(beep->GetVolume()));
      dlg.SetDuration(beep->GetDuration());
      dlg.SetFrequency(beep->GetFrequency());
      if (!RunDialog(dlg)) return;
      beep->SetVolume(static_cast<float>(dlg.GetVolume()));
      beep->SetDuration(dlg.GetDurationTenths());
      beep->SetFrequency(dlg.GetFrequency());
      break;
    }
    case kActionDelay: {
      auto* delay = static_cast<CActionDelay*>(action);
      CDlgAddDelay dlg(this);
      dlg.SetDelay(delay->GetDelay());
      if (!RunDialog(dlg)) return;
      delay->SetDelay(dlg.GetDelay());
      break;
    }
    case kActionAlias: {
      auto* alias = static_cast<CActionAlias*>(action);
      if (alias->GetAliasType() == kAliasJump) {
        CDlgCreateJump dlg(this);
        dlg.SetCurrentFolder(c.page);
        dlg.SetDocument(c.document);
        dlg.SetFolderPage(alias->GetFolderPage());
        dlg.SetFolderDevice(alias->GetFolderDevice());
        if (!RunDialog(dlg) || !dlg.GetFolderDevice() || !dlg.GetFolderPage()) return;
        // The old targets are released while the alias still points at them; after the setters
        // below they could no longer be reached. Choosing the same page again leaves its count
        // where it was, for example 3, 2, 3.
        alias->GetFolderPage()->DecreaseLink();
        alias->GetFolderDevice()->DecreaseLink();
        alias->SetFolderDevice(dlg.GetFolderDevice());
        alias->SetFolderPage(dlg.GetFolderPage());
        alias->GetFolderPage()->IncreaseLink();
        alias->GetFolderDevice()->IncreaseLink();
        break;
      }
      CDlgCreateLink dlg(this);
      dlg.SetDocument(c.document);
      dlg.SetCurrentWidget(c.holder.Button());
      dlg.SetCurrentHardkey(c.holder.Hardkey());
      if (alias->GetAliasType() == kAliasButtonLink) {
        dlg.SetLinkType(CDlgCreateLink::kLinkButton);
        dlg.SetFolderPage(alias->GetFolderPage());
        dlg.SetFolderDevice(alias->GetFolderDevice());
        dlg.SetWidgetButton(alias->GetWidgetButton());
      } else {
        dlg.SetLinkType(CDlgCreateLink::kLinkHardkey);
        dlg.SetFolderDevice(alias->GetFolderDevice());
        dlg.SetHardkey(alias->GetHardkey());
      }
      if (!RunDialog(dlg)) return;
      // The new kind comes from the dialog, so an edit can turn a button link into a key link or
      // the reverse.
      const bool toKey = dlg.GetLinkType() == CDlgCreateLink::kLinkHardkey;
      // Checked before any count is touched, so an incomplete choice leaves the alias and its
      // targets as they were.
      if (toKey ? !(dlg.GetFolderDevice() && dlg.GetHardkey())
                : !(dlg.GetFolderDevice() && dlg.GetFolderPage() && dlg.GetWidgetButton()))
        return;
      // Goes by the alias's old type and must therefore run before SetAliasType; otherwise a
      // changed kind would lower the counts of the wrong targets.
      if (alias->GetAliasType() == kAliasButtonLink) {
        alias->GetFolderPage()->DecreaseLink();
        alias->GetFolderDevice()->DecreaseLink();
        alias->GetWidgetButton()->DecreaseLink();
      } else {
        alias->GetFolderDevice()->DecreaseLink();
        alias->GetHardkey()->DecreaseLink();
      }
      // The alias type decides which targets count; those of the other kind are left unused.
      alias->SetAliasType(toKey ? kAliasHardkeyLink : kAliasButtonLink);
      alias->SetFolderDevice(dlg.GetFolderDevice());
      if (toKey) {
        alias->SetHardkey(dlg.GetHardkey());
        dlg.GetFolderDevice()->IncreaseLink();
        dlg.GetHardkey()->IncreaseLink();
      } else {
        alias->SetFolderPage(dlg.GetFolderPage());
        alias->SetWidgetButton(dlg.GetWidgetButton());
        dlg.GetFolderPage()->IncreaseLink();
        dlg.GetFolderDevice()->IncreaseLink();
        dlg.GetWidgetButton()->IncreaseLink();
      }
      break;
    }
    case kActionIRCode: {
      auto* ir = static_cast<CActionIRCode*>(action);
      // Only a normal IR code has a function of the database; a key needs its device folder.
      if (ir->GetIRCodeType() != kIRCodeNormal || (c.holder.Hardkey() && !c.irFolder)) return;
      const int function = ChooseFunction(c, c.holder.GetFunctionID());
      // The list is checked again after the modal dialog. The pointer comparison stands before the
      // type is read, so an action that was removed meanwhile is not dereferenced.
      if (function == -1 || c.holder.IndexOf(ir) < 0 || ir->GetIRCodeType() != kIRCodeNormal) return;
      if (function == c.holder.GetFunctionID()) return;
      // The id belongs to the owner, so editing one normal IR code changes what its other ones
      // send. Their items need no update, since the text does not name the function.
      c.holder.SetFunctionID(function);
      break;
    }
    default:
      return;
  }
  int kind = 0;
  // Only the text is renewed. The icon still fits, because an edit keeps the kind: links to
  // buttons and to keys share one.
  item->setText(0, BytesToQString(EditedItemText(action, c.holder, &kind)));
  Modified(c.document);
}

void CActionListEditor::OnDelete() {
  Trace("CActionListEditor::OnDelete", 10);
  Context c;
  if (!Ready(c)) return;
  QTreeWidgetItem* item = m_pTree->currentItem();
  // With nothing selected ItemAction gives null and IndexOf -1. The index is looked up by pointer,
  // not taken from the row, which may be smaller when earlier actions have no item.
  const int index = c.holder.IndexOf(ItemAction(item));
  if (index < 0) return;
  // The model goes first: if it refuses, the item stays. Deleting a QTreeWidgetItem also takes it
  // out of its tree.
  if (!c.holder.Remove(index)) return;
  delete item;
  Modified(c.document);
}

// Exchanges two list entries by their indexes in the holder, not by tree rows. It does not report
// the change; the move handlers call Modified once the tree matches.
void CActionListEditor::Swap(int first, int second) {
  Context c;
  if (!Ready(c)) return;
  // Both pointers are read before either is written, since the first Set overwrites the entry at
  // `first`.
  CAction* a = c.holder.At(first);
  CAction* b = c.holder.At(second);
  c.holder.Set(first, b);
  c.holder.Set(second, a);
}

void CActionListEditor::OnMoveDown() {
  Trace("CActionListEditor::OnMovedown", 10);
  Context c;
  if (!Ready(c)) return;
  QTreeWidgetItem* item = m_pTree->currentItem();
  const int row = item ? m_pTree->indexOfTopLevelItem(item) : -1;
  if (row < 0 || row + 1 >= m_pTree->topLevelItemCount()) return;
  QTreeWidgetItem* next = m_pTree->topLevelItem(row + 1);
  // Neighbouring rows need not be neighbours in the list. With actions A, X, B where X has no
  // item, moving A down swaps indexes 0 and 2 and gives B, X, A.
  const int a = c.holder.IndexOf(ItemAction(item)), b = c.holder.IndexOf(ItemAction(next));
  if (a < 0 || b < 0) return;
  Swap(a, b);
  // Taking an item does not delete it. From row 1 of 3, the next item slides up to row 1 and the
  // taken one goes back in at row 2; it is then made current again so that repeated moves follow
  // it.
  m_pTree->takeTopLevelItem(row);
  m_pTree->insertTopLevelItem(row + 1, item);
  m_pTree->setCurrentItem(item);
  Modified(c.document);
}

void CActionListEditor::OnMoveUp() {
  Trace("CActionListEditor::OnMoveup", 10);
  Context c;
  if (!Ready(c)) return;
  QTreeWidgetItem* item = m_pTree->currentItem();
  const int row = item ? m_pTree->indexOfTopLevelItem(item) : -1;
  // Covers both no selection (-1) and the first row, which has nothing above it.
  if (row <= 0) return;
  QTreeWidgetItem* prev = m_pTree->topLevelItem(row - 1);
  const int a = c.holder.IndexOf(ItemAction(item)), b = c.holder.IndexOf(ItemAction(prev));
  if (a < 0 || b < 0) return;
  Swap(a, b);
  // Here the neighbour is moved, not the selected item: with the selection in row 2, the item
  // above is taken from row 1, the selected one slides up to 1, and the neighbour returns at row
  // 2.
  m_pTree->takeTopLevelItem(row - 1);
  m_pTree->insertTopLevelItem(row, prev);
  m_pTree->setCurrentItem(item);
  Modified(c.document);
}

}  // namespace tw4800::props
