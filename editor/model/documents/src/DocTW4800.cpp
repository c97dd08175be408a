/*
 * Sets up a document from its edition's table, fills a new configuration, saves and loads it
 * through a factory, and answers the menu commands. The views must be attached before
 * OnNewDocument, which finds them by class name and keeps plain pointers; later steps test those
 * pointers before use. Saving first rebuilds the home folder's pages, so the archive holds an
 * overview that matches the current devices. The enabling rules at the end depend on the passed
 * selection and clipboard state, except for closing pages, which asks the page view, and revert,
 * which is constant.
 */
#include "documents/DocTW4800.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "core/Registry.h"
#include "core/TraceLog.h"
#include "documents/IPageViewTW4800.h"
#include "documents/ITreeViewTW4800.h"
#include "documents/OverviewBitmaps.h"
#include "files/Factory.h"
#include "files/WorkFolders.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;
using tw4800::editor::Trace;
using tw4800::editor::TraceEnabled;

namespace {

// The order matters: the traits name colours by their position here, so index 0 is black and 3 is
// white. Inserting an entry in front would recolour the overview buttons.
constexpr COLORREF kColors[] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
constexpr int kFonts[] = {8, 10, 12};

// Overview grid in reading order: two columns at x 2 and 52, five rows 26 apart. Even slots are on
// the left and odd ones on the right, so slot 3 lies at (52, 28). Both arrays need kSlots entries.
constexpr int kSlotX[10] = {2, 52, 2, 52, 2, 52, 2, 52, 2, 52};
constexpr int kSlotY[10] = {2, 2, 28, 28, 54, 54, 80, 80, 106, 106};
constexpr int kSlots = 10;


}  // namespace

const DocEditionTraits& TraitsTW4800() {
  // The initialisers are positional and follow the member order of DocEditionTraits. The colour
  // indexes 3, 0, 0, 3 give white text on black normally and black on white when pressed; the
  // bitmaps run narrow normal, narrow pressed, wide normal, wide pressed.
  static const DocEditionTraits t{"TW4800",
                                  "Home",
                                  tw4800::editor::setting::kIrDatabasePassword,
                                  kDefaultIrDatabasePassword,
                                  "TW4800DAT",
                                  {{"Page Up", 0x403},
                                   {"Page Down", 0x404},
                                   {"Backlight", 0x405},
                                   {"Increase Contrast", 0x849},
                                   {"Decrease Contrast", 0x84A},
                                   {"Browse Backward", 0x409},
                                   {"Browse Forward", 0x410},
                                   {"Status-Mode", 0xC01},
                                   {"Home", 0x401}},
                                  3, 0, 0, 3,
                                  267, 265, 268, 266};
  return t;
}

CDocTW4800::CDocTW4800() : CDocTW4800(TraitsTW4800()) {}

// Both editions come through here. Virtual calls in a constructor do not reach a derived class, so
// the Initialize functions below are this class's own even for CDocLXA720; the editions can differ
// only through m_traits, which is set before the body runs.
CDocTW4800::CDocTW4800(const DocEditionTraits& traits) : m_traits(traits) {
  const std::string cls = std::string("CDoc") + traits.templateName;
  Trace(cls + "::" + cls, 40);
  SetDocTemplateName(traits.templateName);
  // Colours come before the palette, which is built from the document's colour list.
  InitializeColors();
  InitializePalette();
  InitializeFonts();
  InitializeGIDs();
  const std::string password =
      tw4800::editor::Registry().GetRegistryString(traits.passwordSetting, traits.passwordDefault);
  // The connection string is put together once, with the password as stored at this moment; a
  // later change of the setting does not reach it here.
  SetDSN("ODBC;UID=Admin;PWD=" + password + ";DSN=" + traits.dsnName);
}


CDocTW4800::~CDocTW4800() {
  Trace("CDocTW4800::~CDocTW4800", 40);
  m_pTreeView = nullptr;
  m_pPageView = nullptr;
}

void CDocTW4800::InitializeColors() {
  Trace("CDocTW4800::InitializeColors", 40);
  // Clearing first keeps the colour indexes at 0 to 3 when this runs again; otherwise the list
  // would grow by duplicates.
  RemoveAllColors();
  for (COLORREF c : kColors) AddColor(c);
}

void CDocTW4800::InitializePalette() {
  Trace("CDocTW4800::InitializePalette", 40);
  auto palette = std::make_unique<CPalette>();
  // A palette of this kind has at most 256 entries, hence the second limit.
  for (int i = 0; i < GetNrOfColors() && i < 256; ++i) {
    const COLORREF c = GetColor(i);
    PALETTEENTRY e;
    // A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF would give red 255
    // and the others 0.
    e.peRed = static_cast<std::uint8_t>(c & 0xFF);
    e.peGreen = static_cast<std::uint8_t>((c >> 8) & 0xFF);
    e.peBlue = static_cast<std::uint8_t>((c >> 16) & 0xFF);
    palette->entries.push_back(e);
  }
  SetPalette(std::move(palette));
}

void CDocTW4800::InitializeFonts() {
  Trace("CDocTW4800::InitializeFonts", 40);
  RemoveAllFonts();
  for (int f : kFonts) AddFont(f);
}

void CDocTW4800::InitializeGIDs() {
  Trace("CDocTW4800::InitializeGIDs", 40);
  RemoveAllGIDs();
  for (const auto& [name, number] : m_traits.gids) {
    CGID g;
    g.SetName(name);
    g.SetGID(number);
    AddGID(g);
  }
}

// These two hooks only leave a trace; the actual work is done in LoadFile and SaveFile.
void CDocTW4800::StartLoad() { Trace("CDocTW4800::StartLoad", 40); }
void CDocTW4800::StartSave() { Trace("CDocTW4800::StartSave", 40); }

bool CDocTW4800::SetViewPointers() {
  Trace("CDocTW4800::SetViewPointers", 40);
  // Forget the old pointers first, so that a view no longer in the list is not kept.
  m_pTreeView = nullptr;
  m_pPageView = nullptr;
  for (CView* v : GetViews()) {
    if (!v) continue;
    const std::string name = v->GetRuntimeClassName();
    // The name picks the view and the cast checks that it implements the interface. A view with
    // the right name but without the interface leaves the pointer null, and the function then
    // returns false.
    if (name == "CScrollViewTW4800") m_pPageView = dynamic_cast<IPageViewTW4800*>(v);
    if (name == "CTreeViewTW4800") m_pTreeView = dynamic_cast<ITreeViewTW4800*>(v);
  }
  return m_pTreeView && m_pPageView;
}

// Fails when the base class fails or either view is missing, before any folder is made. The result
// is one home folder with a single page and no devices.
bool CDocTW4800::OnNewDocument() {
  Trace("CDocTW4800::OnNewDocument", 40);
  if (!CDocBase::OnNewDocument()) return false;
  if (!SetViewPointers()) return false;
  // The settings are edited in a local copy, so they must be handed back to take effect.
  CCFSettings settings = m_SysProps.GetCCFSettings();
  settings.SetBackLightTimeOut(4);
  settings.SetLCDTimeOut(10);
  m_SysProps.SetCCFSettings(settings);

  auto* home = new CFolderHome();
  home->SetDocument(this);
  home->SetFolderType(kFolderHome);
  home->SetDimension(100, 160);
  home->SetPosition(0, 0);
  home->SetFolderName(m_traits.homeName);
  auto* page = new CFolderPage();
  page->SetFolderType(kFolderPage);
  // A placeholder: the next GenerateDeviceOverview drops this page and adds numbered ones,
  // starting with "Device Overview 1", as far as there are devices to show.
  page->SetFolderName("Device Overview");
  page->SetDimension(100, 129);
  page->SetMaxNrOfWidgets(50);
  home->AddFolder(page);
  AddFolder(home);
  return true;
}

namespace {

// The editor's own files in the working folders are emptied away at the next clean-up: no
// document is saved there. True (after the message) for such a path.
bool refusedAsWorkFile(const std::string& path) {
  // A path outside the working folders passes without a message; the caller must stop on true,
  // since the user has already been told.
  if (!tw4800::config::isScratchPath(path)) return false;
  Trace("CDocTW4800::SaveFile, failure => the editor's working file " + path, 0);
  tw4800::ui::messageBox(tw4800::res::FormatResourceString(kStrWorkFileRefused, path), {},
                         tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
  return true;
}

}  // namespace

// The dialog appears for Save As and for a plain Save of an untitled document. Cancelling it
// returns false without a message, while a refused name or a failed write shows one.
bool CDocTW4800::SaveFile(int mode) {
  Trace("CDocTW4800::SaveFile", 40);
  const bool untitled = GetFileName() == "Untitled";
  if ((mode == 0 && untitled) || mode == 1) {
    SaveFileDialogSpec dialog;
    dialog.defaultExtension = "ZCF";
    dialog.initialName = untitled ? "Unnamed" : GetFileName();
    dialog.filter = kFilterTW4800;
    dialog.overwritePrompt = true;
    const auto chosen = tw4800::editor::DocHost().PromptSaveFileName(dialog);
    if (!chosen) return false;
    // Tested before SetFileName, so a refused choice leaves the document with its former name.
    if (refusedAsWorkFile(*chosen)) return false;
    if (!SetFileName(*chosen)) {  // never save to the old name instead
      Trace("CDocTW4800::SaveFile, failure => file name refused", 0);
      tw4800::ui::messageBox(tw4800::res::FormatResourceString(kStrFileNameTooLong, *chosen), {},
                             tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
      return false;
    }
  }
  // This second test covers a plain Save, which skips the dialog: a document that already bears
  // the name of a working file is stopped here, before its overview is rebuilt.
  if (refusedAsWorkFile(GetFileName())) return false;
  GenerateDeviceOverview();
  std::unique_ptr<CFactoryTW4800> factory;
  if (GetEdition() == Edition::LXA720) factory = std::make_unique<CFactoryLXA720>();
  else factory = std::make_unique<CFactoryTW4800>();
  const bool ok = factory->SaveArchitecture(this, true) == 1;
  if (ok) {
    // Only a successful write clears the modified state; after a failure the document still counts
    // as unsaved if it did before.
    SetModified(false);
    NoteFileInUse();
  } else {
    tw4800::ui::messageBox(tw4800::res::FormatResourceString(kStrConfigurationNotSaved, GetFileName()) +
                               "\n" + factory->GetLastError(),
                           {}, tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Error);
  }
  return ok;
}

// The file name must be set and, for the tree to be filled, the view pointers too, so
// OnNewDocument and SetFileName go first. Without a main frame nothing is read and the result is
// false. A failed load shows no message here; the caller has to report it.
bool CDocTW4800::LoadFile() {
  Trace("CDocTW4800::LoadFile", 40);
  auto& host = tw4800::editor::DocHost();
  bool result = false;
  if (host.HasMainFrame()) {
    host.SetStatusText(0, "Loading...");
    CFactoryTW4800 factory;
    if (factory.LoadArchitecture(this) == 1) {
      NoteFileInUse();
      // The tree is filled before SelectRoot below, which runs after a failed load as well.
      if (m_pTreeView) m_pTreeView->PopulateTree();
      result = true;
    }
    host.SetStatusText(0, "Ready");
  }
  if (m_pTreeView) m_pTreeView->SelectRoot();
  return result;
}

// Walks the top-level folders once: the home folder is emptied when met, and each device folder
// gets one button on the current page. Pages filled before the home folder turns up wait in
// `done`, so the result does not depend on where the home folder stands in the list.
bool CDocTW4800::GenerateDeviceOverview() {
  Trace("CDocTW4800::GenerateDeviceOverview", 40);
  int slot = 0;
  int pageNumber = 1;
  CFolderPage* current = nullptr;
  CFolder* home = nullptr;
  std::vector<CFolderPage*> done;  // full pages, in page order, until they go to the home folder

  auto newPage = [&]() {
    auto* p = new CFolderPage();
    p->SetDocument(this);
    p->SetFolderType(kFolderPage);
    p->SetFolderName("Device Overview " + std::to_string(pageNumber));
    p->SetDimension(100, 129);
    p->SetPosition(0, 0);
    p->SetMaxNrOfWidgets(50);
    return p;
  };
  auto flush = [&]() {
    if (!current) return;
    // Once the home folder is known, pages go straight to it; the waiting ones were added when it
    // was found, so page order holds.
    if (home) home->AddFolder(current);
    else done.push_back(current);
    current = nullptr;
  };
  // Pool index of a resource bitmap, found once per generation; every use holds a reference.
  std::map<int, int> indexOf;
  auto poolBitmap = [&](int res) -> int {
    auto it = indexOf.find(res);
    if (it != indexOf.end()) {
      // A negative index is remembered as well, so a bitmap that could not be had is not tried
      // again for each button.
      if (it->second >= 0)
        if (CCeBitmap* b = GetBitmap(it->second)) b->IncreaseRef();
      return it->second;
    }
    int index = SetBitmap(res);
    if (index < 0) {
      // The resource set lacks it: add our own drawing through a private file.
      if (auto bytes = tw4800::config::OverviewBitmapResource(res)) {
        if (auto file = tw4800::paths::createUniqueFile(tw4800::paths::userTempDir(), "overview-", ".bmp")) {
          if (tw4800::paths::writeFileAtomic(*file, *bytes)) index = SetBitmap(file->string());
          std::error_code ec;
          // The file is needed only while SetBitmap reads it, and goes away even when writing it
          // failed.
          fs::remove(*file, ec);
        }
      }
    }
    indexOf.emplace(res, index);
    return index;
  };

  for (int f = 0; f < GetNrOfFolders(); ++f) {
    CFolder* folder = GetFolder(f);
    if (!folder) continue;
    if (folder->GetFolderType() == kFolderHome) {
      home = folder;
      for (int i = 0; i < folder->GetNrOfFolders(); ++i) {
        auto* page = dynamic_cast<CFolderPage*>(folder->GetFolder(i));
        if (!page) continue;
        // Links and open canvases are dealt with while the page still exists; after
        // RemoveAllFolders the view would be left showing a page that is gone from the document.
        if (page->IsLinked() > 0) page->ClearLinks(folder);
        if (m_pPageView) m_pPageView->ClosePage(page);
      }
      folder->RemoveAllFolders();
      // Pages finished before the home folder was known join it now, in page order.
      for (CFolderPage* p : done) home->AddFolder(p);
      done.clear();
      continue;
    }
    if (folder->GetFolderType() != kFolderDevice) continue;

    // Pages are made on demand. Ten narrow buttons fill page 1 exactly, and page 2 appears only
    // with an eleventh device, so no empty page is left at the end.
    if (!current) current = newPage();
    auto* button = new CWidgetButton();
    button->SetDocument(this);
    button->SetWidgetType(kWidgetButton);
    button->SetFontSize(10);
    const std::string name = folder->GetFolderName();
    button->SetLabel(name);
    button->SetColorText(0, GetColor(m_traits.overviewTextNormal));
    button->SetColorText(1, GetColor(m_traits.overviewTextPressed));
    button->SetColor(0, GetColor(m_traits.overviewBackNormal));
    button->SetColor(1, GetColor(m_traits.overviewBackPressed));
    button->SetButtonType(1);

    // The length counts bytes: "Tuner" with five is narrow, "Stereo" with six takes a full row.
    const bool wide = name.size() >= 6;
    if (wide) {
      // A wide button must start in the left column, so an odd slot is skipped: from 3 it moves to
      // 4. From 9 it moves to 10, past the grid, and the button opens the next page at slot 0.
      // Without that test kSlotX[10] would be read.
      if (slot % 2 == 1) ++slot;
      if (slot >= kSlots) {
        flush();
        ++pageNumber;
        current = newPage();
        slot = 0;
      }
    }
    button->SetPosition(kSlotX[slot], kSlotY[slot]);
    const int normal = poolBitmap(wide ? m_traits.wideNormal : m_traits.narrowNormal);
    const int pressed = poolBitmap(wide ? m_traits.widePressed : m_traits.narrowPressed);
    // Without a bitmap the button keeps just its label and colours.
    if (normal >= 0) button->SetBitmap(0, normal, GetBitmapDimension(normal));
    if (pressed >= 0) button->SetBitmap(1, pressed, GetBitmapDimension(pressed));
    // Together with the increment after AddWidget this counts both columns of the row: a wide
    // button at slot 8 brings the count to 10 and closes the page.
    if (wide) ++slot;

    auto* firstPage = dynamic_cast<CFolderPage*>(folder->GetFolder(0));
    // A device without a first page still gets its button, but one that jumps nowhere.
    if (folder->GetNrOfFolders() > 0 && firstPage) {
      auto* jump = new CActionAlias();
      jump->SetActionType(kActionAlias);
      jump->SetAliasType(kAliasJump);
      jump->SetFolderDevice(folder);
      jump->SetFolderPage(firstPage);
      // The jump refers to both the page and its device, so both link counts go up along with it.
      firstPage->IncreaseLink();
      folder->IncreaseLink();
      button->AddAction(jump);
    }
    current->AddWidget(button);
    ++slot;
    if (slot >= kSlots) {
      flush();
      slot = 0;
      ++pageNumber;
    }
  }
  // Hands over the last, partly filled page, which the loop did not flush.
  if (current) {
    if (home) home->AddFolder(current);
    else done.push_back(current);
    current = nullptr;
  }
  // Without a home folder the pages have nowhere to go.
  for (CFolderPage* p : done) delete p;

  // The tree is refreshed only now, when the home folder holds its final pages.
  if (m_pTreeView) m_pTreeView->PopulateHome();
  tw4800::editor::DocHost().RefreshProperties();
  return false;
}

bool CDocTW4800::PrepareCFImage() {
  Trace("CDocTW4800::PrepareCFImage", 40);
  // Unlike SaveFile, this rebuilds the overview only for a modified document, and it leaves the
  // modified state as it is.
  if (GetModified()) GenerateDeviceOverview();
  if (GetEdition() == Edition::LXA720) {
    CFactoryLXA720 factory;
    // The order is fixed: translation works on what SaveArchitecture wrote, and the && skips it
    // when writing failed.
    return factory.SaveArchitecture(this, false) == 1 && factory.TranslateToCF() == 1;
  }
  CFactoryTW4800 factory;
  return factory.SaveArchitecture(this, false) == 1 && factory.TranslateToCF() == 1;
}

// ---- command handlers ----

void CDocTW4800::OnFileSave() {
  Trace("CDocTW4800::OnFileSave", 10);
  auto& host = tw4800::editor::DocHost();
  if (!host.HasMainFrame()) return;
  host.SetStatusText(0, "Saving...");
  // An untitled document is saved through the save dialog, as with Save As.
  const bool untitled = GetFileName() == "Untitled";
  // The name was compared before SaveFile, which replaces "Untitled" on success. A named document
  // is saved without touching the recent list, and so is a cancelled or failed save.
  if (SaveFile(0) && untitled) host.AddToRecentFileList(GetFileName());
  host.SetStatusText(0, "Ready");
}

void CDocTW4800::OnFileSaveas() {
  Trace("CDocTW4800::OnFileSaveas", 10);
  auto& host = tw4800::editor::DocHost();
  if (!host.HasMainFrame()) return;
  host.SetStatusText(0, "Saving...");
  // The list gets the name chosen in the dialog, since SaveFile has set it by now.
  if (SaveFile(1)) host.AddToRecentFileList(GetFileName());
  host.SetStatusText(0, "Ready");
}

void CDocTW4800::OnViewCloseallpages() {
  Trace("CDocTW4800::OnViewCloseallpages", 10);
  if (m_pPageView) m_pPageView->CloseAllPages();
}

void CDocTW4800::OnViewCollapseall() {
  Trace("CDocTW4800::OnViewCollapseall", 10);
  if (m_pTreeView) m_pTreeView->CollapseAll();
}

void CDocTW4800::OnViewExpandall() {
  Trace("CDocTW4800::OnViewExpandall", 10);
  if (m_pTreeView) m_pTreeView->ExpandAll();
}

void CDocTW4800::OnEditLabel() {
  Trace("CDocTW4800::OnEditLabel", 10);
  auto& host = tw4800::editor::DocHost();
  if (host.HasMainFrame()) host.ShowPropertiesTab(0);
}

// ---- enabling rules ----

namespace {
bool kindIn(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}
}  // namespace

bool CDocTW4800::OnUpdateInsertDevice(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateInsertDevice", 50);
  return s.selection >= 101 && s.selection <= 105;
}
// Hard keys (104) accept a new page only outside the home folder; a selected page or device
// accepts one without that condition.
bool CDocTW4800::OnUpdateInsertPage(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateInsertPage", 50);
  return kindIn(s.selection, {101, 102}) || (s.selection == 104 && !s.selectionHoldsHome);
}
bool CDocTW4800::OnUpdateEditCopy(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateEditCopy", 50);
  return kindIn(s.selection, {2, 101, 102});
}
bool CDocTW4800::OnUpdateEditCut(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateEditCut", 50);
  return kindIn(s.selection, {2, 101, 102});
}
bool CDocTW4800::OnUpdateEditDelete(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateEditDelete", 50);
  return kindIn(s.selection, {2, 101, 102});
}
bool CDocTW4800::OnUpdateEditLabel(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateEditLabel", 50);
  return kindIn(s.selection, {2, 101, 102});
}
bool CDocTW4800::OnUpdateEditPaste(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateEditPaste", 50);
  constexpr int kClipButton = 2, kClipDevice = 0;
  // On the canvas, that is a button, page body or caption, only a copied button can be pasted.
  if (kindIn(s.selection, {2, 4, 5})) return s.clipboardType == kClipButton;
  if (kindIn(s.selection, {101, 102, 104})) return s.clipboardType != kClipButton;
  // The home folder and its overview pages take devices only: with a page in the clipboard (type
  // 1) the command is off.
  if (kindIn(s.selection, {103, 105})) return s.clipboardType == kClipDevice;
  return false;
}
std::optional<bool> CDocTW4800::OnUpdateViewCloseallpages() const {
  Trace("CDocTW4800::OnUpdateViewCloseallpages", 50);
  if (!m_pPageView) return std::nullopt;
  return m_pPageView->GetNrOfOpenPages() > 0;
}
bool CDocTW4800::OnUpdateViewOpenpage(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateViewOpenpage", 50);
  return kindIn(s.selection, {101, 105});
}
bool CDocTW4800::OnUpdateToolsDefBrand(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateToolsDefBrand", 50);
  return s.selection == 102;
}
bool CDocTW4800::OnUpdateInsertButton(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateInsertButton", 50);
  return kindIn(s.selection, {2, 4, 5});
}
bool CDocTW4800::OnUpdateInsertActionIrcode(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateInsertActionIrcode", 50);
  return s.selection == 2;
}
// Needs no selection, as it does not act on the document's contents; OnToolsRevert asks for
// confirmation instead.
bool CDocTW4800::OnUpdateToolsRevert(const TW4800CommandState&) const {
  Trace("CDocTW4800::OnUpdateToolsRevert", 50);
  return true;
}
bool CDocTW4800::OnUpdateToolsCenterHorz(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateToolsCenterHorz", 50);
  return s.selection == 2;
}
bool CDocTW4800::OnUpdateToolsCenterVert(const TW4800CommandState& s) const {
  Trace("CDocTW4800::OnUpdateToolsCenterVert", 50);
  return s.selection == 2;
}

// A plain bool from a rule becomes a filled optional, so a disabled command yields false and not
// nullopt. Callers must test for a value first and only then read it. A new command needs its case
// here, or its state is left unchanged.
std::optional<bool> CDocTW4800::OnUpdateCommand(unsigned command, const TW4800CommandState& s) const {
  switch (command) {
    case kCmdInsertDevice: return OnUpdateInsertDevice(s);
    case kCmdInsertPage: return OnUpdateInsertPage(s);
    case kCmdEditCopy: return OnUpdateEditCopy(s);
    case kCmdEditCut: return OnUpdateEditCut(s);
    case kCmdEditDelete: return OnUpdateEditDelete(s);
    case kCmdEditLabel: return OnUpdateEditLabel(s);
    case kCmdEditPaste: return OnUpdateEditPaste(s);
    case kCmdViewCloseAllPages: return OnUpdateViewCloseallpages();
    case kCmdViewOpenPage: return OnUpdateViewOpenpage(s);
    case kCmdToolsDefBrand: return OnUpdateToolsDefBrand(s);
    case kCmdInsertButton: return OnUpdateInsertButton(s);
    case kCmdInsertActionIrcode: return OnUpdateInsertActionIrcode(s);
    case kCmdToolsRevert: return OnUpdateToolsRevert(s);
    case kCmdToolsCenterHorz: return OnUpdateToolsCenterHorz(s);
    case kCmdToolsCenterVert: return OnUpdateToolsCenterVert(s);
    default: return std::nullopt;
  }
}
