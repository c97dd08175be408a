/*
 * Implements the base document of the editor, which owns a folder tree, a bitmap pool, tables of
 * colours, font sizes and GIDs, a palette and the file name behind the window title. Folder and
 * bitmap calls go on to their containers, while the three tables share small templates for adding
 * and looking up entries. A process-wide registry, guarded by a mutex, remembers which files
 * documents use or have used in this run; NoteFileInUse and the destructor fill it. The file name
 * and the modified flag both feed the title, and the two close commands ask about unsaved changes
 * before they let the document go.
 */
#include "model/DocBase.h"

#include "Links.h"

#include "core/TraceLog.h"
#include "tw4800/cp1252.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

#include <map>
#include <mutex>
#include <set>

using tw4800::editor::Trace;
namespace ui = tw4800::ui;

namespace {

// Appends the entry to one of the tables (colours, font sizes, GIDs) and gives its index.
template <typename T>
int AddEntry(std::vector<T>& table, const T& entry) {
  table.push_back(entry);
  return static_cast<int>(table.size()) - 1;
}

// The entry at the index; `none` outside the table.
template <typename T>
T EntryAt(const std::vector<T>& table, int index, const T& none) {
  // The index stays signed until it has passed both tests; without the first one, -1 would become
  // a huge size_t below.
  if (index < 0 || index >= static_cast<int>(table.size())) return none;
  return table[static_cast<size_t>(index)];
}

// The index of the first entry equal to `entry`; 0 when there is none.
template <typename T>
int IndexOfEntry(const std::vector<T>& table, const T& entry) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == entry) return static_cast<int>(i);
  return 0;
}

// The file of each document that was read from or written to it, and the files of closed
// documents of this run.
struct DocumentFileRegistry {
  std::mutex mutex;
  // Keyed by address for identity only. The destructor removes the entry, so a later document at
  // the same address can't inherit a file.
  std::map<const CDocBase*, std::string> open;
  std::set<std::string> closed;
};
DocumentFileRegistry& Files() {
  // Built on the first call, so there is no dependence on the order in which static objects are
  // initialised.
  static DocumentFileRegistry registry;
  return registry;
}

}  // namespace

void CDocBase::NoteFileInUse() {
  // OnNewDocument gives this name to a document that has no file yet, so it is kept out of the
  // registry.
  if (m_strFileName == "Untitled") return;
  auto& r = Files();
  std::lock_guard lock(r.mutex);
  // Overwrites any earlier entry, so a document has one file at most. Call this after SetFileName,
  // which erases the entry.
  r.open[this] = m_strFileName;
}

std::vector<std::string> CDocBase::DocumentFiles() {
  auto& r = Files();
  std::lock_guard lock(r.mutex);
  // Closed files come first, in sorted order. A file that was closed and is open again is listed
  // in both parts, and two open documents on one file give it twice.
  std::vector<std::string> out(r.closed.begin(), r.closed.end());
  for (const auto& [doc, file] : r.open) out.push_back(file);
  return out;
}

bool IsEditionDocument(const CDocBase* document) {
  // The null and destruction tests come before the edition is asked for. Link and parent lookups
  // in the folder code use this function as their gate.
  if (!document || document->m_bDestroying) return false;
  const Edition e = document->GetEdition();
  return e == Edition::TW4800 || e == Edition::LXA720;
}

CDocBase::CDocBase() { Trace("CDocBase::CDocBase"); }

CDocBase::~CDocBase() {
  Trace("CDocBase::~CDocBase");
  // The host is told first, while the name, folders and tables are still intact.
  tw4800::editor::DocHost().OnDocumentDestroyed(this);
  {
    auto& r = Files();
    // The inner block releases the lock before the folder tree is torn down.
    std::lock_guard lock(r.mutex);
    if (auto it = r.open.find(this); it != r.open.end()) {
      // A document without an entry, such as an untitled one, adds nothing to the closed files.
      r.closed.insert(it->second);
      r.open.erase(it);
    }
  }
  // From here on the document fails the edition test: the tree goes without giving counts back.
  m_bDestroying = true;
  m_strFileName.clear();
  m_strDSN.clear();
  m_bModified = false;
  // Emptied here rather than by the member's own destructor, so the folders go while the
  // document's other members still exist.
  m_Folders.RemoveAllFolders();
  model_links::ForgetDocument(this);
  m_colors.clear();
  m_fonts.clear();
  m_gids.clear();
  m_Bitmaps.RemoveAllBitmaps();
  m_pPalette.reset();
}

// ---- edition operations ----
void CDocBase::StartDownload() { Trace("CDocBase::StartDownload"); }
void CDocBase::StartLoad() { Trace("CDocBase::StartLoad"); }
void CDocBase::StartSave() { Trace("CDocBase::StartSave"); }
void CDocBase::StartRevert() { Trace("CDocBase::StartRevert"); }
void CDocBase::InitializePalette() { Trace("CDocBase::InitializePalette"); }
void CDocBase::InitializeColors() { Trace("CDocBase::InitializeColors"); }
void CDocBase::InitializeFonts() { Trace("CDocBase::InitializeFonts"); }
void CDocBase::InitializeGIDs() { Trace("CDocBase::InitializeGIDs"); }
bool CDocBase::SaveFile(int mode) {
  Trace("CDocBase::SaveFile");
  (void)mode;
  return true;
}

bool CDocBase::OnNewDocument() {
  Trace("CDocBase::OnNewDocument");
  // When the base class refuses, the old file name and title stay as they were.
  if (!CDocument::OnNewDocument()) return false;
  SetFileName("Untitled");
  return true;
}

bool CDocBase::SaveModified() {
  Trace("CDocBase::SaveModified");
  return true;
}

// ---- folders ----
int CDocBase::GetNrOfFolders() const {
  Trace("CDocBase::GetNrOfFolders");
  return m_Folders.GetNrOfFolders();
}
CFolder* CDocBase::GetFolder(int index) const {
  Trace("CDocBase::GetFolder");
  return m_Folders.GetFolder(index);
}
int CDocBase::AddFolder(CFolder* folder) {
  Trace("CDocBase::AddFolder");
  if (!folder) return -1;
  // Must come before the set takes the folder: CFolderSet reads the folder's document to choose
  // the hardkeys for its edition, and without one it adds none.
  folder->SetDocument(this);
  return m_Folders.AddFolder(folder);
}
bool CDocBase::InserFolderAt(int index, CFolder* folder) {
  Trace("CDocBase::InserFolderAt");
  if (!folder) return false;
  folder->SetDocument(this);
  // The set clamps an index out of range, so false means a null folder and not a bad index.
  return m_Folders.InserFolderAt(index, folder);
}
bool CDocBase::RemoveFolder(int index) {
  Trace("CDocBase::RemoveFolder");
  return m_Folders.RemoveFolder(index);
}
void CDocBase::RemoveAllFolders() {
  Trace("CDocBase::RemoveAllFolders");
  m_Folders.RemoveAllFolders();
}

// ---- bitmap pool ----
CCeBitmap* CDocBase::GetBitmap(int index) const {
  Trace("CDocBase::GetBitmap");
  return m_Bitmaps.GetBitmap(index);
}
int CDocBase::SetBitmap(const std::string& file) {
  Trace("CDocBase::SetBitmap");
  return m_Bitmaps.AddBitmap(file);
}
int CDocBase::SetBitmap(int resourceId) {
  Trace("CDocBase::SetBitmap");
  return m_Bitmaps.AddBitmap(resourceId);
}
int CDocBase::SetBitmap(const CCeBitmap* bitmap) {
  Trace("CDocBase::SetBitmap");
  return m_Bitmaps.AddBitmap(bitmap);
}
CDimension CDocBase::GetBitmapDimension(int index) const {
  Trace("CDocBase::GetBitmapDimension");
  return m_Bitmaps.GetDimension(index);
}
int CDocBase::GetNrOfBitmaps() const {
  Trace("CDocBase::GetNrOfBitmaps");
  return m_Bitmaps.GetNrOfBitmaps();
}
bool CDocBase::RemoveBitmap(int index) {
  Trace("CDocBase::RemoveBitmap");
  return m_Bitmaps.RemoveBitmap(index);
}

// ---- tables ----
int CDocBase::AddColor(COLORREF color) {
  Trace("CDocBase::AddColor");
  // Duplicates are kept. Adding A, B, A gives the indices 0, 1 and 2, and GetNomColor(A) then
  // answers 0, the first match.
  return AddEntry(m_colors, color);
}
COLORREF CDocBase::GetColor(int index) const {
  Trace("CDocBase::GetColor");
  // An index outside the table gives 0, which is also the value of black, so check against
  // GetNrOfColors where the difference matters.
  return EntryAt(m_colors, index, COLORREF{0});
}
int CDocBase::GetNrOfColors() const {
  Trace("CDocBase::GetNrOfColors");
  return static_cast<int>(m_colors.size());
}
int CDocBase::GetNomColor(COLORREF color) const {
  Trace("CDocBase::GetNomColor");
  // An answer of 0 can mean the first entry or no match; compare with GetColor(0) to tell them
  // apart.
  return IndexOfEntry(m_colors, color);
}
void CDocBase::RemoveAllColors() {
  Trace("CDocBase::RemoveAllColors");
  m_colors.clear();
}
int CDocBase::AddFont(int size) {
  Trace("CDocBase::AddFont");
  return AddEntry(m_fonts, size);
}
int CDocBase::GetFontSize(int index) const {
  Trace("CDocBase::GetFontSize");
  return EntryAt(m_fonts, index, 0);
}
int CDocBase::GetNrOfFonts() const {
  Trace("CDocBase::GetNrOfFonts");
  return static_cast<int>(m_fonts.size());
}
int CDocBase::GetNomFont(int size) const {
  Trace("CDocBase::GetNomFont");
  return IndexOfEntry(m_fonts, size);
}
void CDocBase::RemoveAllFonts() {
  Trace("CDocBase::RemoveAllFonts");
  m_fonts.clear();
}
int CDocBase::AddGID(CGID gid) {
  Trace("CDocBase::AddGID");
  return AddEntry(m_gids, gid);
}
CGID CDocBase::GetGID(int index) const {
  Trace("CDocBase::GetGID");
  return EntryAt(m_gids, index, CGID());
}
std::string CDocBase::GetGIDName(int gid) const {
  Trace("CDocBase::GetGIDName");
  // Searches by GID value, whereas GetGID takes a table position. The first match wins, and an
  // unknown value gives an empty name.
  for (const CGID& g : m_gids)
    if (g.GetGID() == gid) return g.GetName();
  return {};
}
int CDocBase::GetNrOfGIDs() const {
  Trace("CDocBase::GetNrOfGIDs");
  return static_cast<int>(m_gids.size());
}
void CDocBase::RemoveAllGIDs() {
  Trace("CDocBase::RemoveAllGIDs");
  m_gids.clear();
}
CPalette* CDocBase::GetPalette() const {
  Trace("CDocBase::GetPalette");
  // The document keeps ownership; the pointer is good until SetPalette replaces the palette or the
  // document is destroyed.
  return m_pPalette.get();
}
void CDocBase::SetPalette(std::unique_ptr<CPalette> palette) {
  Trace("CDocBase::SetPalette");
  m_pPalette = std::move(palette);
}
std::string CDocBase::GetDSN() const {
  Trace("CDocBase::GetDSN");
  return m_strDSN;
}
void CDocBase::SetDSN(std::string dsn) {
  Trace("CDocBase::SetDSN");
  m_strDSN = std::move(dsn);
}

// ---- file name, title, modified state ----
std::string CDocBase::GetFileName() const {
  Trace("CDocBase::GetFileName");
  return m_strFileName;
}

bool CDocBase::SetFileName(std::string path) {
  Trace("CDocBase::SetFileName");
  // A refused name leaves the current name, the registry and the title untouched.
  if (!AcceptsFileName(path)) return false;
  m_strFileName = std::move(path);
  {
    auto& r = Files();
    std::lock_guard lock(r.mutex);
    // The entry named the previous file. The new name counts as in use only after NoteFileInUse,
    // and the previous one is not moved to the closed files.
    r.open.erase(this);
  }
  SetDocTitle();
  return true;
}

void CDocBase::SetDocTitle() {
  Trace("CDocBase::SetDocTitle");
  // The base title is stored without the modified mark, so the mark can be put on and taken off
  // repeatedly without piling up.
  m_strBaseTitle = GetDocTemplateName() + " - [" + tw4800::paths::fileName(m_strFileName) + "]";
  SetDocTitleModified(m_bModified);
}

void CDocBase::SetDocTitleModified(bool modified) {
  Trace("CDocBase::SetDocTitleModified");
  // Shows the state passed in and leaves m_bModified alone; SetModified is the call that changes
  // both.
  SetTitle(modified ? m_strBaseTitle + " *" : m_strBaseTitle);
}

bool CDocBase::GetModified() const {
  Trace("CDocBase::GetModified");
  return m_bModified;
}

void CDocBase::SetModified(bool modified) {
  Trace("CDocBase::SetModified");
  m_bModified = modified;
  SetDocTitleModified(modified);
}

// ---- commands ----
int CDocBase::AskSaveChanges() {
  const std::string text = tw4800::res::FormatResourceString(kStrSaveChanges, m_strFileName);
  // The text is converted as a whole after the name is filled in, so the file name is treated as
  // cp1252 like the resource string.
  return ui::messageBox(tw4800::cp1252::toUtf8(text), {}, ui::Buttons::YesNoCancel, ui::Icon::Warning);
}

void CDocBase::OnFileClose() {
  Trace("CDocBase::OnFileClose", 10);
  if (m_bModified) {
    const int answer = AskSaveChanges();
    if (answer == ui::kYes) {
      // A failed save cancels the close, and the document stays open and modified.
      if (!SaveFile(0)) return;
    } else if (answer != ui::kNo) {
      return;  // Cancel
    }
  }
  CView* view = GetFirstView();
  // The frame is reached through the first view, so a document without views has nothing to close
  // here.
  if (!view) return;
  if (CFrame* frame = view->GetParentFrame()) {
    // Cleared before the close is posted, so that OnFileCloseFromFrame returns true at once
    // instead of asking a second time.
    SetModified(false);
    frame->PostClose();
  }
}

// The answer tells the caller whether closing may go on: true when nothing is unsaved, after a
// successful save or after No; false after Cancel or a failed save.
bool CDocBase::OnFileCloseFromFrame() {
  Trace("CDocBase::OnFileCloseFromFrame", 10);
  if (!m_bModified) return true;
  const int answer = AskSaveChanges();
  if (answer == ui::kYes) return SaveFile(0);
  if (answer == ui::kNo) {
    SetModified(false);
    return true;
  }
  return false;
}

void CDocBase::OnRecentFileSelect(unsigned commandId) {
  Trace("CDocBase::OnRecentFileSelect", 10);
  // Both ends of the command range are valid entries.
  if (commandId < kCmdRecentFileFirst || commandId > kCmdRecentFileLast) return;
  if (tw4800::editor::DocHost().HasMainFrame()) tw4800::editor::DocHost().OnRecentFileSelect(commandId);
}

// ---- progress text ----
std::string CDocBase::GetProgressText() const {
  // The copy is made under the lock, so the caller's string is unaffected when another thread sets
  // a new text.
  std::lock_guard lock(m_progressMutex);
  return m_strProgressText;
}

void CDocBase::SetProgressText(std::string text) {
  std::lock_guard lock(m_progressMutex);
  m_strProgressText = std::move(text);
}
