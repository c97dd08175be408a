/*
 * Implements the editor's widgets: a base with one state, a button with three more, a panel, and a
 * set that holds widgets by raw pointer. The base keeps the values of state 0; the button sends
 * state 0 down to the base and keeps states 1 to 3 in arrays at index state - 1. Setters that
 * check their input return false and leave the stored value alone when they reject it. The
 * document pointer ties a widget to its bitmaps, so it has to be set for them to be released, and
 * destructors release bitmaps before they reset any index. The link count is raised and lowered
 * from outside and gates ClearLinks.
 */
#include "model/Widget.h"

#include "Links.h"
#include "core/TraceLog.h"
#include "model/DocBase.h"

using tw4800::editor::Trace;

// ---- CWidget ----
CWidget::CWidget()
    : m_iWidgetType(-1),
      m_iPosX(0),
      m_iPosY(0),
      m_iFontSize(-1),
      m_crColorText(0),
      m_crColor(0),
      m_iBitmap(-1),
      m_iLinkCount(0),
      m_iGID(-1),
      m_pDocument(nullptr) {
  Trace("CWidget::CWidget");
}

CWidget::~CWidget() {
  Trace("CWidget::~CWidget");
  // Has to run before the resets below, because it reads both m_iBitmap and m_pDocument. For a
  // button, ~CWidgetButton has already dealt with states 1 to 3, so just the state 0 bitmap is
  // left here.
  CWidget::RemoveBitmaps();
  m_iWidgetType = -1;
  m_iPosX = m_iPosY = 0;
  m_iFontSize = -1;
  m_crColorText = m_crColor = 0;
  m_iBitmap = -1;
  m_iLinkCount = 0;
  m_iGID = -1;
  m_pDocument = nullptr;
}

// Any state but 0 gives -1, the same answer as for a widget whose bitmap was never set.
int CWidget::GetBitmap(int state) const {
  Trace("CWidget::GetBitmap");
  return state == 0 ? m_iBitmap : -1;
}

// Also takes over the size as the widget's dimension, so a later SetDimension call overrides it
// and a later SetBitmap call overrides that.
bool CWidget::SetBitmap(int state, int index, CDimension size) {
  Trace("CWidget::SetBitmap");
  if (state != 0) return false;
  m_iBitmap = index;
  m_Dimension = size;
  return true;
}

// An unknown state gives 0, which is also a valid COLORREF (black), so the result alone does not
// tell the two apart.
COLORREF CWidget::GetColorText(int state) const {
  Trace("CWidget::GetColorText");
  return state == 0 ? m_crColorText : 0;
}

bool CWidget::SetColorText(int state, COLORREF color) {
  Trace("CWidget::SetColorText");
  if (state != 0) return false;
  m_crColorText = color;
  return true;
}

COLORREF CWidget::GetColor(int state) const {
  Trace("CWidget::GetColor");
  return state == 0 ? m_crColor : 0;
}

bool CWidget::SetColor(int state, COLORREF color) {
  Trace("CWidget::SetColor");
  if (state != 0) return false;
  m_crColor = color;
  return true;
}

int CWidget::GetWidgetType() const {
  Trace("CWidget::GetWidgetType");
  return m_iWidgetType;
}
// Accepts 0 to 3. The initial -1 marks an untyped widget and cannot be restored through this
// setter.
bool CWidget::SetWidgetType(int type) {
  Trace("CWidget::SetWidgetType");
  if (type < 0 || type > 3) return false;
  m_iWidgetType = type;
  return true;
}
CDimension CWidget::GetDimension() const {
  Trace("CWidget::GetDimension");
  return m_Dimension;
}
void CWidget::SetDimension(CDimension dimension) {
  Trace("CWidget::SetDimension");
  m_Dimension = dimension;
}
void CWidget::SetDimension(int width, int height) {
  Trace("CWidget::SetDimension");
  m_Dimension.SetWidth(width);
  m_Dimension.SetHeight(height);
}
CPoint CWidget::GetPosition() const {
  Trace("CWidget::GetPosition");
  return {m_iPosX, m_iPosY};
}
void CWidget::SetPosition(int x, int y) {
  Trace("CWidget::SetPosition");
  m_iPosX = x;
  m_iPosY = y;
}
int CWidget::GetFontSize() const {
  Trace("CWidget::GetFontSize");
  return m_iFontSize;
}
// Takes just the four sizes tested below; 9 or 11, for example, is refused and the old size stays.
bool CWidget::SetFontSize(int size) {
  Trace("CWidget::SetFontSize");
  if (size != 8 && size != 10 && size != 12 && size != 13) return false;
  m_iFontSize = size;
  return true;
}
int CWidget::IncreaseLink() {
  Trace("CWidget::IncreaseLink");
  return ++m_iLinkCount;
}
// Has to be paired with an earlier IncreaseLink, since the count is not held at zero.
int CWidget::DecreaseLink() {
  Trace("CWidget::DecreaseLink");
  return --m_iLinkCount;
}
// Returns the count itself, not a flag: two links give 2.
int CWidget::IsLinked() const {
  Trace("CWidget::IsLinked");
  return m_iLinkCount;
}
CDocBase* CWidget::GetDocument() const {
  Trace("CWidget::GetDocument");
  return m_pDocument;
}
void CWidget::SetDocument(CDocBase* document) {
  Trace("CWidget::SetDocument");
  m_pDocument = document;
}
int CWidget::GetGID() const {
  Trace("CWidget::GetGID");
  return m_iGID;
}
void CWidget::SetGID(int gid) {
  Trace("CWidget::SetGID");
  m_iGID = gid;
}

// Without a document, or with index -1, nothing happens. The index keeps its value afterwards, so
// a second call would pass the same one to the document again.
void CWidget::RemoveBitmaps() {
  Trace("CWidget::RemoveBitmaps");
  if (m_pDocument && m_iBitmap != -1) m_pDocument->RemoveBitmap(m_iBitmap);
}

// ---- CWidgetButton ----
CWidgetButton::CWidgetButton()
    : m_iButtonType(-1), m_crColorText{0, 0, 0}, m_crColor{0, 0, 0}, m_iBitmap{-1, -1, -1} {
  Trace("CWidgetButton::CWidgetButton");
}

// The short circuit matters: a button already marked as prepared does not enter the deletion
// scope, and only a destructor for which EnterOuter returned true calls PrepareDeletion and Leave.
// That keeps enter and leave paired.
CWidgetButton::~CWidgetButton() {
  Trace("CWidgetButton::~CWidgetButton");
  const bool owner = !m_bDeletePrepared && model_links::DeletionScope::EnterOuter();
  m_bDeletePrepared = true;
  // Runs while the label, actions, bitmaps and document pointer are all still intact.
  if (owner) model_links::PrepareDeletion(static_cast<const CWidget*>(this));
  m_iButtonType = -1;
  // Comes before the loop, which overwrites the indices that this call hands to the document.
  CWidgetButton::RemoveBitmaps();
  for (int i = 0; i < 3; ++i) {
    m_crColorText[i] = 0;
    m_crColor[i] = 0;
    m_iBitmap[i] = -1;
  }
  m_strLabel.clear();
  // The actions go while the scope is still entered; Leave comes last.
  m_Actions.RemoveAllActions();
  if (owner) model_links::DeletionScope::Leave();
}

int CWidgetButton::GetBitmap(int state) const {
  Trace("CWidgetButton::GetBitmap");
  if (state == 0) return CWidget::GetBitmap(0);
  if (state >= 1 && state <= 3) return m_iBitmap[state - 1];
  return -1;
}

// The size counts for state 0 only; states 1 to 3 store just the index, so their bitmaps do not
// change the widget's dimension. State 2, for example, lands in m_iBitmap[1].
bool CWidgetButton::SetBitmap(int state, int index, CDimension size) {
  Trace("CWidgetButton::SetBitmap");
  if (state == 0) return CWidget::SetBitmap(0, index, size);
  if (state < 1 || state > 3) return false;
  m_iBitmap[state - 1] = index;
  return true;
}

COLORREF CWidgetButton::GetColorText(int state) const {
  Trace("CWidgetButton::GetColorText");
  if (state == 0) return CWidget::GetColorText(0);
  if (state >= 1 && state <= 3) return m_crColorText[state - 1];
  return 0;
}

bool CWidgetButton::SetColorText(int state, COLORREF color) {
  Trace("CWidgetButton::SetColorText");
  if (state == 0) return CWidget::SetColorText(0, color);
  if (state < 1 || state > 3) return false;
  m_crColorText[state - 1] = color;
  return true;
}

COLORREF CWidgetButton::GetColor(int state) const {
  Trace("CWidgetButton::GetColor");
  if (state == 0) return CWidget::GetColor(0);
  if (state >= 1 && state <= 3) return m_crColor[state - 1];
  return 0;
}

bool CWidgetButton::SetColor(int state, COLORREF color) {
  Trace("CWidgetButton::SetColor");
  if (state == 0) return CWidget::SetColor(0, color);
  if (state < 1 || state > 3) return false;
  m_crColor[state - 1] = color;
  return true;
}

int CWidgetButton::GetButtonType() const {
  Trace("CWidgetButton::GetButtonType");
  return m_iButtonType;
}
bool CWidgetButton::SetButtonType(int type) {
  Trace("CWidgetButton::SetButtonType");
  if (type != 0 && type != 1) return false;
  m_iButtonType = type;
  return true;
}
std::string CWidgetButton::GetLabel() const {
  Trace("CWidgetButton::GetLabel");
  return m_strLabel;
}
void CWidgetButton::SetLabel(std::string label) {
  Trace("CWidgetButton::SetLabel");
  m_strLabel = std::move(label);
}
CFunctionID CWidgetButton::GetFunctionID() const {
  Trace("CWidgetButton::GetFunctionID");
  return m_FunctionID;
}
void CWidgetButton::SetFunctionID(CFunctionID function) {
  Trace("CWidgetButton::SetFunctionID");
  m_FunctionID = function;
}

int CWidgetButton::GetNrOfActions() const {
  Trace("CWidgetButton::GetNrOfActions");
  return m_Actions.GetNrOfActions();
}
CAction* CWidgetButton::GetAction(int index) const {
  Trace("CWidgetButton::GetAction");
  return m_Actions.GetAction(index);
}
bool CWidgetButton::RemoveAction(int index) {
  Trace("CWidgetButton::RemoveAction");
  return m_Actions.RemoveAction(index);
}
void CWidgetButton::RemoveAllActions() {
  Trace("CWidgetButton::RemoveAllActions");
  m_Actions.RemoveAllActions();
}
// The action gets the document the button has at this moment, which may be null, and gets it
// before the list takes the action. A null action gives -1.
int CWidgetButton::AddAction(CAction* action) {
  Trace("CWidgetButton::AddAction");
  if (!action) return -1;
  action->SetDocument(GetDocument());
  return m_Actions.AddAction(action);
}
// Unlike AddAction, leaves the action's document pointer as the caller set it.
bool CWidgetButton::SetAction(int index, CAction* action) {
  Trace("CWidgetButton::SetAction");
  if (!action) return false;
  return m_Actions.SetAction(index, action);
}

// Covers states 1 to 3 only. The state 0 bitmap is released by CWidget::RemoveBitmaps, which
// ~CWidget calls.
void CWidgetButton::RemoveBitmaps() {
  Trace("CWidgetButton::RemoveBitmaps");
  CDocBase* doc = GetDocument();
  if (!doc) return;
  for (int i = 0; i < 3; ++i)
    if (m_iBitmap[i] != -1) doc->RemoveBitmap(m_iBitmap[i]);
}

// Does nothing unless the document passes IsEditionDocument and the button has at least one link,
// which spares a search that could find nothing.
void CWidgetButton::ClearLinks(CFolder* device, CFolderPage* page) {
  Trace("CWidgetButton::ClearLinks");
  CDocBase* doc = GetDocument();
  if (!IsEditionDocument(doc) || IsLinked() <= 0) return;
  model_links::ClearAliases(
      doc,
      [&](const CActionAlias& a) {
        // An alias matches only when type, device, page and button all agree, so a link that
        // reaches this button under another device or page is left alone. The second callback
        // reads the link count afresh at each call, so it reflects links dropped meanwhile.
        return a.GetAliasType() == kAliasButtonLink && a.GetFolderDevice() == device &&
               a.GetFolderPage() == page && a.GetWidgetButton() == this;
      },
      [&] { return IsLinked(); });
}

// ---- CWidgetPanel ----
CWidgetPanel::CWidgetPanel() : m_iPanelValue(-1) { Trace("CWidgetPanel::CWidgetPanel"); }
CWidgetPanel::~CWidgetPanel() {
  Trace("CWidgetPanel::~CWidgetPanel");
  m_iPanelValue = -1;
  m_strPanelText.clear();
}

// ---- CWidgetSet ----
CWidgetSet::CWidgetSet() { Trace("CWidgetSet::CWidgetSet"); }

CWidgetSet::~CWidgetSet() {
  Trace("CWidgetSet::~CWidgetSet");
  DeleteAll();
}

int CWidgetSet::GetNrOfWidgets() const {
  Trace("CWidgetSet::GetNrOfWidgets");
  return static_cast<int>(m_widgets.size());
}

// Returns the index of the new entry: with two widgets present, the third gets 2. The pointer is
// neither copied nor checked for duplicates, and it is later passed to the deletion helpers.
int CWidgetSet::AddWidget(CWidget* widget) {
  Trace("CWidgetSet::AddWidget(CWidget widget)");
  if (!widget) return -1;
  m_widgets.push_back(widget);
  return static_cast<int>(m_widgets.size()) - 1;
}

bool CWidgetSet::RemoveWidget(int index) {
  Trace("CWidgetSet::RemoveWidget(int iIndex)");
  return model_links::DeleteAt(m_widgets, index);
}

void CWidgetSet::RemoveAllWidgets() {
  Trace("CWidgetSet::RemoveAllWidgets");
  model_links::DeleteAllPrepared(m_widgets);
}

// The destructor's path, through DeleteEach; RemoveAllWidgets goes through DeleteAllPrepared
// instead.
void CWidgetSet::DeleteAll() {
  model_links::DeleteEach(m_widgets);
}

// The range test comes before the cast, as a negative index would turn into a huge size_t.
CWidget* CWidgetSet::GetWidget(int index) const {
  Trace("CWidgetSet::GetWidget(int iIndex)");
  if (index < 0 || index >= static_cast<int>(m_widgets.size())) return nullptr;
  return m_widgets[static_cast<size_t>(index)];
}
