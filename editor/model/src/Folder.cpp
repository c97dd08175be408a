/*
 * Builds and tears down the folder tree of a document: sets own their folders, folders hold
 * subfolders and hardkeys, and pages also hold widgets. Adding hands the document pointer down
 * first, because the set uses it to fill device and home folders with the hardkeys of the
 * document's edition. Deletion prepares the links before it frees the children, inside a scope
 * opened by one folder. Link counts sit on the folders, and ClearLinks walks from a folder to its
 * pages and keys, then from a page to its buttons and jumps.
 */
#include "model/Folder.h"

#include "Links.h"
#include "core/TraceLog.h"
#include "model/DocBase.h"

using tw4800::editor::Trace;

// ---- CFolderSet ----
CFolderSet::CFolderSet() { Trace("CFolderSet::CFolderSet"); }

CFolderSet::~CFolderSet() {
  Trace("CFolderSet::~CFolderSet");
  DeleteAll();
}

int CFolderSet::GetNrOfFolders() const {
  Trace("CFolderSet::GetNrOfFolders");
  return static_cast<int>(m_folders.size());
}

CFolder* CFolderSet::GetFolder(int index) const {
  Trace("CFolderSet::GetFolder");
  if (index < 0 || index >= static_cast<int>(m_folders.size())) return nullptr;
  return m_folders[static_cast<size_t>(index)];
}

bool CFolderSet::RemoveFolder(int index) {
  Trace("CFolderSet::RemoveFolder");
  return model_links::DeleteAt(m_folders, index);
}

void CFolderSet::RemoveAllFolders() {
  Trace("CFolderSet::RemoveAllFolders");
  model_links::DeleteAllPrepared(m_folders);
}

void CFolderSet::DeleteAll() {
  // For a folder's children this runs from ~CFolder and again from ~CFolderSet, so it relies on
  // DeleteEach leaving the list empty.
  model_links::DeleteEach(m_folders);
}

// Appends the edition's hardkeys to a device or home folder as it enters a set. The type and
// document are read at this moment, so both must be set beforehand; a later SetFolderType adds no
// keys. Nothing checks for keys already present, so a folder that has some gets the table's keys
// in addition.
void CFolderSet::HardkeyStep(CFolder* folder) {
  CDocBase* doc = folder->GetDocument();
  if (!doc) return;
  const int type = folder->GetFolderType();
  if (type != kFolderDevice && type != kFolderHome) return;
  switch (doc->GetEdition()) {
    case Edition::LXA720:
      AddHardkeysLXA720(folder);
      break;
    case Edition::TW4800:
      AddHardkeysTW4800(folder);
      break;
    case Edition::None:
      break;
  }
}

int CFolderSet::AddFolder(CFolder* folder) {
  Trace("CFolderSet::AddFolder");
  if (!folder) return -1;
  HardkeyStep(folder);
  m_folders.push_back(folder);
  return static_cast<int>(m_folders.size()) - 1;
}

bool CFolderSet::InserFolderAt(int index, CFolder* folder) {
  Trace("CFolderSet::InserFolderAt");
  if (!folder) return false;
  HardkeyStep(folder);
  // Callers pass 0 to the count; an index outside that appends or inserts first.
  if (index < 0) index = 0;
  // With three folders, index 7 becomes 3 and appends, while -2 has already become 0 and inserts
  // first.
  if (index > static_cast<int>(m_folders.size())) index = static_cast<int>(m_folders.size());
  m_folders.insert(m_folders.begin() + index, folder);
  return true;
}

namespace {
void buildTable(CFolder* folder, const std::vector<HardkeyTableRow>& table) {
  for (const HardkeyTableRow& row : table) {
    auto* key = new CHardkey;
    key->SetHardkeyType(row.type);
    key->SetHardkeyName(row.name);
    key->SetHardkeyID(row.id);
    key->SetProgramable(row.programmable);
    // The folder takes over the new key and passes it the folder's own document, which is why the
    // folder's document has to be known by now.
    folder->AddHardkey(key);
  }
}
}  // namespace

void CFolderSet::AddHardkeysTW4800(CFolder* folder) {
  Trace("CFolderSet::AddHardkeysTW4800");
  if (folder) buildTable(folder, HardkeyTableTW4800());
}

void CFolderSet::AddHardkeysLXA720(CFolder* folder) {
  Trace("CFolderSet::AddHardkeysLXA720");
  if (folder) buildTable(folder, HardkeyTableLXA720());
}

// ---- CFolder ----
CFolder::CFolder()
    : m_iFolderType(-1), m_iLinkCount(0), m_iPosX(0), m_iPosY(0), m_pDocument(nullptr) {
  Trace("CFolder::CFolder");
}

// Runs once per folder, however many destructors call it. The derived destructors call it first,
// while the object is still a page, device or home folder and a page still has its widgets; left
// to ~CFolder alone, those parts would be gone before the links were prepared.
void CFolder::PrepareDelete() {
  if (m_bDeletePrepared) return;
  m_bDeletePrepared = true;
  // The result is kept because the folder that gets true here is the one that prepares the links
  // and must also call Leave at the end of ~CFolder.
  m_bDeleteScopeOwner = model_links::DeletionScope::EnterOuter();
  if (m_bDeleteScopeOwner) model_links::PrepareDeletion(this);
}

CFolder::~CFolder() {
  Trace("CFolder::~CFolder");
  // Does the work for a plain CFolder; for the derived classes it has already run and returns at
  // once.
  PrepareDelete();
  m_iFolderType = -1;
  m_strFolderName.clear();
  m_iLinkCount = 0;
  m_pDocument = nullptr;
  m_iPosX = m_iPosY = 0;
  // Keys and subfolders are deleted here while the deletion scope is still open. Their member
  // destructors run only after this body, which would be after Leave.
  m_Hardkeys.DeleteAll();
  m_Folders.DeleteAll();
  if (m_bDeleteScopeOwner) model_links::DeletionScope::Leave();
}

int CFolder::GetFolderType() const {
  Trace("CFolder::GetFolderType");
  return m_iFolderType;
}
bool CFolder::SetFolderType(int type) {
  Trace("CFolder::SetFolderType");
  // A type outside the range is refused, and the current one stays.
  if (type < 0 || type > 6) return false;
  m_iFolderType = type;
  return true;
}
std::string CFolder::GetFolderName() const {
  Trace("CFolder::GetFolderName");
  return m_strFolderName;
}
void CFolder::SetFolderName(std::string name) {
  Trace("CFolder::SetFolderName");
  m_strFolderName = std::move(name);
}
CPoint CFolder::GetPosition() const {
  Trace("CFolder::GetPosition");
  return {m_iPosX, m_iPosY};
}
void CFolder::SetPosition(int x, int y) {
  Trace("CFolder::SetPosition");
  m_iPosX = x;
  m_iPosY = y;
}
CDimension CFolder::GetDimension() const {
  Trace("CFolder::GetDimension");
  return m_Dimension;
}
void CFolder::SetDimension(CDimension dimension) {
  Trace("CFolder::SetDimension");
  m_Dimension = dimension;
}
void CFolder::SetDimension(int width, int height) {
  Trace("CFolder::SetDimension");
  m_Dimension.SetWidth(width);
  m_Dimension.SetHeight(height);
}
CDocBase* CFolder::GetDocument() const {
  Trace("CFolder::GetDocument");
  return m_pDocument;
}
void CFolder::SetDocument(CDocBase* document) {
  Trace("CFolder::SetDocument");
  // Changes this folder only. Subfolders, keys and widgets are handed the pointer when they are
  // added, so those added earlier are not updated.
  m_pDocument = document;
}

int CFolder::AddFolder(CFolder* folder) {
  Trace("CFolder::AddFolder");
  if (!folder) return -1;
  // Set before the subfolder enters the set, whose hardkey step reads it. A folder without a
  // document passes on null, and then no keys are built.
  folder->SetDocument(m_pDocument);
  return m_Folders.AddFolder(folder);
}
bool CFolder::InserFolderAt(int index, CFolder* folder) {
  Trace("CFolder::InserFolderAt");
  if (!folder) return false;
  folder->SetDocument(m_pDocument);
  return m_Folders.InserFolderAt(index, folder);
}
CFolder* CFolder::GetFolder(int index) const {
  Trace("CFolder::GetFolder");
  return m_Folders.GetFolder(index);
}
int CFolder::GetNrOfFolders() const {
  Trace("CFolder::GetNrOfFolders");
  return m_Folders.GetNrOfFolders();
}
bool CFolder::RemoveFolder(int index) {
  Trace("CFolder::RemoveFolder");
  return m_Folders.RemoveFolder(index);
}
void CFolder::RemoveAllFolders() {
  Trace("CFolder::RemoveAllFolders");
  m_Folders.RemoveAllFolders();
}

int CFolder::AddHardkey(CHardkey* hardkey) {
  Trace("CFolder::AddHardkey");
  if (!hardkey) return -1;
  hardkey->SetDocument(m_pDocument);
  return m_Hardkeys.AddHardkey(hardkey);
}
CHardkey* CFolder::GetHardkey(int index) const {
  Trace("CFolder::GetHardkey");
  return m_Hardkeys.GetHardkey(index);
}
int CFolder::GetNrOfHardkeys() const {
  Trace("CFolder::GetNrOfHardkeys");
  return m_Hardkeys.GetNrOfHardkeys();
}
void CFolder::RemoveAllHardkeys() {
  Trace("CFolder::RemoveAllHardkeys");
  m_Hardkeys.RemoveAllHardkeys();
}

int CFolder::IncreaseLink() {
  Trace("CFolder::IncreaseLink");
  return ++m_iLinkCount;
}
int CFolder::DecreaseLink() {
  Trace("CFolder::DecreaseLink");
  return --m_iLinkCount;
}
// Gives the count itself rather than a yes or no; callers compare it with 0 or 1.
int CFolder::IsLinked() const {
  Trace("CFolder::IsLinked");
  return m_iLinkCount;
}

void CFolder::ClearLinks() {
  Trace("CFolder::ClearLinks");
  // Also ends the call for a document that is being destroyed, where links need not be given back
  // one by one.
  if (!IsEditionDocument(GetDocument())) return;
  // The device's own count is not consulted: it is 0 once its pages and keys are clear.
  for (int i = 0; i < GetNrOfFolders(); ++i) {
    // Subfolders that are not pages fail the cast and are skipped. The page receives this folder
    // as the device, since a jump is matched by device and page together.
    auto* page = dynamic_cast<CFolderPage*>(GetFolder(i));
    if (page && page->IsLinked() > 0) page->ClearLinks(this);
  }
  for (int i = 0; i < GetNrOfHardkeys(); ++i) {
    CHardkey* key = GetHardkey(i);
    if (key && key->IsLinked() > 0) key->ClearLinks(this);
  }
}

// ---- CFolderHome ----
CFolderHome::CFolderHome() { Trace("CFolderHome::CFolderHome"); }
CFolderHome::~CFolderHome() {
  Trace("CFolderHome::~CFolderHome");
  PrepareDelete();
}

// ---- CFolderDevice ----
CFolderDevice::CFolderDevice() { Trace("CFolderDevice::CFolderDevice"); }
CFolderDevice::~CFolderDevice() {
  Trace("CFolderDevice::~CFolderDevice");
  PrepareDelete();
  m_ExtendedData = CExtendedData();
}
CExtendedData CFolderDevice::GetExtendedData() const {
  Trace("CFolderDevice::GetExtendedData");
  return m_ExtendedData;
}
void CFolderDevice::SetExtendedData(CExtendedData data) {
  Trace("CFolderDevice::SetExtendedData");
  m_ExtendedData = data;
}
void CFolderDevice::ClearLinks() {
  Trace("CFolderDevice::ClearLinks");
  CFolder::ClearLinks();
}

// ---- CFolderPage ----
CFolderPage::CFolderPage() : m_iMaxSizeKB(0), m_iMaxNrOfWidgets(0) {
  Trace("CFolderPage::CFolderPage");
}

CFolderPage::~CFolderPage() {
  Trace("CFolderPage::~CFolderPage");
  PrepareDelete();
  // The widgets follow the preparation, which may still need them, and go before ~CFolder closes
  // the deletion scope.
  m_Widgets.DeleteAll();
}

int CFolderPage::GetNrOfWidgets() const {
  Trace("CFolderPage::GetNrOfWidgets");
  return m_Widgets.GetNrOfWidgets();
}
CWidget* CFolderPage::GetWidget(int index) const {
  Trace("CFolderPage::GetWidget");
  return m_Widgets.GetWidget(index);
}
bool CFolderPage::RemoveWidget(int index) {
  Trace("CFolderPage::RemoveWidget");
  return m_Widgets.RemoveWidget(index);
}
void CFolderPage::RemoveAllWidgets() {
  Trace("CFolderPage::RemoveAllWidgets");
  m_Widgets.RemoveAllWidgets();
}
int CFolderPage::AddWidget(CWidget* widget) {
  Trace("CFolderPage::AddWidget");
  if (!widget) return -1;
  // The widget gets the page's document before the widget set takes it over.
  widget->SetDocument(GetDocument());
  return m_Widgets.AddWidget(widget);
}
int CFolderPage::GetMaxNrOfWidgets() const {
  Trace("CFolderPage::GetMaxNrOfWidgets");
  // AddWidget does not consult this limit; a caller that wants it kept compares it with
  // GetNrOfWidgets.
  return m_iMaxNrOfWidgets;
}
void CFolderPage::SetMaxNrOfWidgets(int max) {
  Trace("CFolderPage::SetMaxNrOfWidgets");
  m_iMaxNrOfWidgets = max;
}
int CFolderPage::GetMaxSizeKB() const {
  Trace("CFolderPage::GetMaxSizeKB");
  return m_iMaxSizeKB;
}
void CFolderPage::SetMaxSizeKB(int max) {
  Trace("CFolderPage::SetMaxSizeKB");
  m_iMaxSizeKB = max;
}

// A page stores no pointer to its parent, so this searches the document's top-level folders and
// their direct children. The second child of the third top folder is found at i = 2, j = 1. A page
// that is nested deeper, or not in the tree yet, gives null.
CFolder* CFolderPage::GetParentFolder() const {
  Trace("CFolderPage::GetParentFolder");
  CDocBase* doc = GetDocument();
  if (!IsEditionDocument(doc)) return nullptr;
  const int n = doc->GetNrOfFolders();
  for (int i = 0; i < n; ++i) {
    CFolder* top = doc->GetFolder(i);
    if (!top) continue;
    const int m = top->GetNrOfFolders();
    for (int j = 0; j < m; ++j)
      if (top->GetFolder(j) == this) return top;
  }
  return nullptr;
}

void CFolderPage::ClearLinks(CFolder* device) {
  Trace("CFolderPage::ClearLinks");
  if (!IsEditionDocument(GetDocument())) return;
  // Button links first (each also lowers this page's count), then the jumps.
  if (IsLinked() > 0) {
    for (int i = 0; i < GetNrOfWidgets(); ++i) {
      CWidget* widget = GetWidget(i);
      // Unlinked widgets and other widget types are passed over, so only linked buttons are asked
      // to clear.
      if (!widget || widget->IsLinked() <= 0 || widget->GetWidgetType() != kWidgetButton) continue;
      if (auto* button = dynamic_cast<CWidgetButton*>(widget)) button->ClearLinks(device, this);
    }
  }
  // The count is read again because the buttons may have used it up. If it was 3 and they gave
  // back 2, the 1 left is looked for among the jumps; at 0 the search is skipped.
  if (IsLinked() < 1) return;
  // An alias is picked only if it is a jump and both its device and its page match. The last
  // argument reads the count afresh at each call, so it reflects links given back in the meantime.
  model_links::ClearAliases(
      GetDocument(),
      [&](const CActionAlias& a) {
        return a.GetAliasType() == kAliasJump && a.GetFolderDevice() == device && a.GetFolderPage() == this;
      },
      [&] { return IsLinked(); });
}
