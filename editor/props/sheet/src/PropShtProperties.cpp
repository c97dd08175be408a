/*
 * Keeps one set of long-lived pages and moves them in and out of a tab widget as the selection
 * changes. A selection call stores the target and document first, then compares the wanted page
 * set with the one on show, rebuilds the tabs on a difference and at last refreshes the pages in
 * the set. The target pointers have to be stored before that, because pages ask the sheet for them
 * through their owner link. While tabs are being swapped m_bRebuilding is up, which stops tab
 * signals from activating pages of a half-built set. Traffic with the main frame runs both ways:
 * OwnMessageHandler takes its requests, m_toMainFrame carries reports and the close back.
 */
#include "sheet/PropShtProperties.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "core/Registry.h"
#include "core/TraceLog.h"
#include "dbui/PropPgeLXA720DeviceSettings.h"
#include "editing/EditingContext.h"
#include "model/DocBase.h"
#include "model/Folder.h"
#include "pages/PropPgeButtonActions.h"
#include "pages/PropPgeButtonBitmap.h"
#include "pages/PropPgeButtonColor.h"
#include "pages/PropPgeButtonDimension.h"
#include "pages/PropPgeHardkeys.h"
#include "pages/PropPgeLXA720General.h"
#include "pages/PropPgeLXA720Settings.h"
#include "pages/PropPgeLabel.h"
#include "pages/PropPgeNoProps.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {
// A null document reads as Edition::None, so callers such as SetActiveTab need no null test of
// their own.
Edition EditionOf(const CDocBase* document) { return document ? document->GetEdition() : Edition::None; }
}  // namespace

// The device settings page of the IR-code database as one of the sheet's pages.
class CDeviceSettingsTab : public CPropPage, public IDeviceSettingsOwner {
 public:
  explicit CDeviceSettingsTab(QWidget* parent)
      : CPropPage(QString::fromLatin1(CPropPgeLXA720DeviceSettings::kCaption), parent),
        m_pPage(new CPropPgeLXA720DeviceSettings(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pPage);
    // The inner page asks this tab, not the sheet; GetDocument and GetFolderDevice below pass the
    // question on to the sheet.
    m_pPage->SetDlgOwner(this);
  }
  // The page asks its owner on the way out (to close its connection): it goes first.
  ~CDeviceSettingsTab() override { delete m_pPage; }
  void UpdatePage() override {
    // Refresh in the sheet makes the same HasWindow test, but on this tab; testing here as well
    // covers direct calls of UpdatePage.
    if (HasWindow()) m_pPage->UpdatePage();
  }
  void OnSetActive() override {
    if (HasWindow()) m_pPage->OnSetActive();
  }
  // Gives null until the sheet has called SetDlgOwner, which happens after this tab is
  // constructed.
  CDocBase* GetDocument() const override { return m_pDlgOwner ? m_pDlgOwner->GetDocument() : nullptr; }
  CFolderDevice* GetFolderDevice() const override { return m_pDlgOwner ? m_pDlgOwner->GetFolderDevice() : nullptr; }
  CPropPgeLXA720DeviceSettings* Page() const { return m_pPage; }

 private:
  // Also a Qt child of the tab. The destructor's explicit delete takes it off the child list, so
  // Qt does not delete it again.
  CPropPgeLXA720DeviceSettings* m_pPage;
};

CPropShtProperties::CPropShtProperties(tw4800::editing::CEditingContext& editing, MainFrameLink toMainFrame,
                                       QWidget* parent)
    : QWidget(parent, Qt::Tool), m_editing(editing), m_toMainFrame(std::move(toMainFrame)) {
  Trace("CPropShtProperties::CPropShtProperties", 40);
  setWindowTitle(tr("Properties"));
  auto* layout = new QVBoxLayout(this);
  m_pTabs = new QTabWidget(this);
  layout->addWidget(m_pTabs);
  // The eleven pages of the family, created once for the sheet's life.
  m_pPgeBitmap = new CPropPgeButtonBitmap(this);
  m_pPgeActions = new CPropPgeButtonActions(this);
  m_pPgeDimension = new CPropPgeButtonDimension(this);
  m_pPgeLabel = new CPropPgeLabel(this);
  m_pPgeColor = new CPropPgeButtonColor(this);
  m_pPgeSettings = new CPropPgeLXA720Settings(this);
  m_pPgeGeneral = new CPropPgeLXA720General(this);
  m_pPgeLXA720Hardkeys = new CPropPgeLXA720Hardkeys(this);
  m_pPgeDeviceSettings = new CDeviceSettingsTab(this);
  m_pPgeTW4800Hardkeys = new CPropPgeTW4800Hardkeys(this);
  m_pPgeNoProps = new CPropPgeNoProps(this);
  m_allPages = {m_pPgeBitmap,   m_pPgeActions,        m_pPgeDimension,       m_pPgeLabel,
                m_pPgeColor,    m_pPgeSettings,       m_pPgeGeneral,         m_pPgeLXA720Hardkeys,
                m_pPgeDeviceSettings, m_pPgeTW4800Hardkeys, m_pPgeNoProps};
  for (CPropPage* page : m_allPages) {
    // A child that is in no layout would otherwise appear on top of the tabs when the sheet is
    // shown.
    page->hide();
    if (page != m_pPgeNoProps) page->SetDlgOwner(this);
  }
  // Connected before the first AddPage, so the tab that this call makes current already gets its
  // OnSetActive.
  connect(m_pTabs, &QTabWidget::currentChanged, this, &CPropShtProperties::OnCurrentChanged);
  // Matches the initial kStateNone: with nothing selected the placeholder is the whole set.
  AddPage(m_pPgeNoProps);
  resize(420, 420);
}

CPropShtProperties::~CPropShtProperties() {
  // The tab widget must not own the pages when it goes: they are children of the sheet.
  m_bRebuilding = true;
  // Each removal can make a neighbouring tab current; the flag raised above keeps OnSetActive from
  // running on pages during destruction.
  RemoveAllPages();
  // The device settings page asks the sheet for its document on the way out.
  delete m_pPgeDeviceSettings;
}

// Any edition but LXA720, and also a missing document, gives the TW4800 page, so the result is not
// null.
CPropPgeHardkeys* CPropShtProperties::HardkeysPage() const {
  if (EditionOf(m_pDocument) == Edition::LXA720) return m_pPgeLXA720Hardkeys;
  return m_pPgeTW4800Hardkeys;
}

CPropPgeLXA720DeviceSettings* CPropShtProperties::DeviceSettingsPage() const { return m_pPgeDeviceSettings->Page(); }

void CPropShtProperties::AddPage(CPropPage* page) {
  // Set before addTab, since adding the first tab makes it current and may call its OnSetActive at
  // once.
  page->SetInSet(true);
  m_pTabs->addTab(page, page->Caption());
}

// Empties the tab widget without deleting a page. Callers raise m_bRebuilding around it, as the
// current tab changes while it runs.
void CPropShtProperties::RemoveAllPages() {
  while (m_pTabs->count() > 0) {
    // The cast holds because AddPage is the one place that adds tabs, and it takes a CPropPage.
    auto* page = static_cast<CPropPage*>(m_pTabs->widget(0));
    m_pTabs->removeTab(0);
    page->SetInSet(false);
    page->hide();
    // removeTab leaves the page a child of the tab widget; this makes the sheet its parent again.
    // It must stay hidden or it would show as a loose child.
    page->setParent(this);
    page->hide();
  }
}

// The order counts: SetSelection compares this vector with the wanted one, so the same pages in
// another order would cause a rebuild.
std::vector<CPropPage*> CPropShtProperties::CurrentPages() const {
  std::vector<CPropPage*> pages;
  for (int i = 0; i < m_pTabs->count(); ++i) pages.push_back(static_cast<CPropPage*>(m_pTabs->widget(i)));
  return pages;
}

CPropPage* CPropShtProperties::ActivePage() const { return static_cast<CPropPage*>(m_pTabs->currentWidget()); }

void CPropShtProperties::SetActivePage(CPropPage* page) {
  const int index = m_pTabs->indexOf(page);
  // A page outside the current set has index -1 and is ignored, which lets SetActiveTab ask for
  // pages that may not be on show.
  if (index >= 0) m_pTabs->setCurrentIndex(index);
}

void CPropShtProperties::OnCurrentChanged(int index) {
  // Qt reports -1 when the last tab goes, and there is no widget to activate then.
  if (m_bRebuilding || index < 0) return;
  static_cast<CPropPage*>(m_pTabs->widget(index))->OnSetActive();
}

void CPropShtProperties::Refresh(CPropPage* page) {
  if (page && page->HasWindow()) page->UpdatePage();
}

// With pagesOnly the tabs go but the stored target and m_nSelection stay; the caller has to set
// the new state and add pages itself. Without it the sheet falls back to the empty state with the
// placeholder.
void CPropShtProperties::ClearSelection(bool pagesOnly) {
  Trace("CPropShtProperties::ClearSelection", 40);
  m_bRebuilding = true;
  RemoveAllPages();
  // Lowered before the placeholder is added, so that page is activated in the normal way.
  m_bRebuilding = false;
  if (!pagesOnly) {
    m_nSelection = kStateNone;
    m_pDocument = nullptr;
    m_pWidgetButton = nullptr;
    m_pFolderPage = nullptr;
    m_pFolderDevice = nullptr;
    m_pFolderHome = nullptr;
    AddPage(m_pPgeNoProps);
    SetActivePage(m_pPgeNoProps);
  }
  setWindowTitle(tr("Properties"));
}

void CPropShtProperties::SetSelection(CWidgetButton* button, CFolderPage* page, CDocBase* document) {
  Trace("CPropShtProperties::SetSelection", 40);
  if (!button || !page) {
    ClearSelection(false);
    return;
  }
  m_pFolderPage = page;
  m_pDocument = document;
  m_pWidgetButton = button;
  m_pFolderDevice = nullptr;
  m_pFolderHome = nullptr;
  // The state alone decides here, because the five button pages are the same in every edition.
  // Going from one button to another therefore keeps the tabs and the active one.
  if (m_nSelection != kStateButton) {
    ClearSelection(true);
    m_nSelection = kStateButton;
    // Without the flag the first AddPage would activate the Actions page before the other four are
    // in. The first page gets its data from the Refresh loop below instead of OnSetActive.
    m_bRebuilding = true;
    for (CPropPage* p : std::initializer_list<CPropPage*>{m_pPgeActions, m_pPgeLabel, m_pPgeBitmap, m_pPgeColor,
                                                          m_pPgeDimension})
      AddPage(p);
    m_pTabs->setCurrentIndex(0);
    m_bRebuilding = false;
  }
  for (CPropPage* p : std::initializer_list<CPropPage*>{m_pPgeActions, m_pPgeLabel, m_pPgeBitmap, m_pPgeColor,
                                                        m_pPgeDimension})
    Refresh(p);
  setWindowTitle(tr("Button Properties"));
}

void CPropShtProperties::SetSelection(CFolderPage* page, CDocBase* document) {
  Trace("CPropShtProperties::SetSelection", 40);
  if (!page) {
    ClearSelection(false);
    return;
  }
  m_pFolderPage = page;
  m_pDocument = document;
  m_pWidgetButton = nullptr;
  m_pFolderDevice = nullptr;
  m_pFolderHome = nullptr;
  if (m_nSelection != kStatePage) {
    ClearSelection(true);
    m_nSelection = kStatePage;
    m_bRebuilding = true;
    AddPage(m_pPgeLabel);
    m_pTabs->setCurrentIndex(0);
    m_bRebuilding = false;
  }
  Refresh(m_pPgeLabel);
  setWindowTitle(tr("Page Properties"));
}

void CPropShtProperties::SetSelection(CFolderDevice* device, CDocBase* document) {
  Trace("CPropShtProperties::SetSelection", 40);
  if (!device) {
    ClearSelection(false);
    return;
  }
  m_pFolderDevice = device;
  m_pDocument = document;
  m_pWidgetButton = nullptr;
  m_pFolderPage = nullptr;
  m_pFolderHome = nullptr;
  if (!document) return;
  const Edition edition = EditionOf(document);
  if (edition != Edition::None) {
    std::vector<CPropPage*> set{m_pPgeLabel, m_pPgeTW4800Hardkeys};
    // The LXA720 set has three pages, with the device settings in the middle; the other editions
    // keep the two above.
    if (edition == Edition::LXA720) set = {m_pPgeLabel, m_pPgeDeviceSettings, m_pPgeLXA720Hardkeys};
    // The state is not enough here: moving from a TW4800 device to an LXA720 one stays in
    // kStateDevice but needs three pages instead of two.
    if (m_nSelection != kStateDevice || CurrentPages() != set) {
      ClearSelection(true);
      m_nSelection = kStateDevice;
      m_bRebuilding = true;
      for (CPropPage* p : set) AddPage(p);
      m_pTabs->setCurrentIndex(0);
      m_bRebuilding = false;
    }
    for (CPropPage* p : set) Refresh(p);
  }
  setWindowTitle(tr("Device Properties"));
}

void CPropShtProperties::SetSelection(CFolderHome* home, CDocBase* document) { SetHomeSelection(home, document); }

void CPropShtProperties::SetHomeSelection(CFolder* home, CDocBase* document) {
  Trace("CPropShtProperties::SetSelection", 40);
  if (!home) {
    ClearSelection(false);
    return;
  }
  m_pFolderHome = home;
  m_pDocument = document;
  m_pWidgetButton = nullptr;
  m_pFolderPage = nullptr;
  m_pFolderDevice = nullptr;
  if (!document) return;
  const Edition edition = EditionOf(document);
  if (edition == Edition::None) return;
  // The cast gives both branches one type; two unrelated derived pointers have no common type for
  // the conditional operator.
  CPropPage* keys = edition == Edition::LXA720 ? static_cast<CPropPage*>(m_pPgeLXA720Hardkeys) : m_pPgeTW4800Hardkeys;
  const std::vector<CPropPage*> set{m_pPgeGeneral, m_pPgeSettings, keys};
  if (m_nSelection != kStateHome || CurrentPages() != set) {
    ClearSelection(true);
    m_nSelection = kStateHome;
    m_bRebuilding = true;
    for (CPropPage* p : set) AddPage(p);
    m_pTabs->setCurrentIndex(0);
    m_bRebuilding = false;
  }
  for (CPropPage* p : set) Refresh(p);
  setWindowTitle(edition == Edition::LXA720 ? tr("TaveloZEM Properties") : tr("TW4800 Properties"));
}

void CPropShtProperties::SetSelection(CFolder* folder, CDocBase* document) {
  if (!folder) {
    ClearSelection(false);
    return;
  }
  switch (folder->GetFolderType()) {
    case 5: SetSelection(static_cast<CFolderPage*>(folder), document); break;
    case 2: SetSelection(static_cast<CFolderDevice*>(folder), document); break;
    // Passed on as a plain CFolder, since type 0 does not prove that the object is a CFolderHome.
    case 0: SetHomeSelection(folder, document); break;
    default: ClearSelection(false); break;
  }
}

// Maps a tab code to a page and activates it if it is in the current set. A code that gives no
// page, or one not on show, leaves the active tab alone.
void CPropShtProperties::SetActiveTab(int tab) {
  Trace("CPropShtProperties::SetActiveTab", 40);
  const bool edition = EditionOf(m_pDocument) != Edition::None;
  CPropPage* page = nullptr;
  switch (tab) {
    case tw4800::editing::kTabLabel: page = m_pPgeLabel; break;
    case tw4800::editing::kTabBitmaps: page = edition && m_nSelection == kStateButton ? m_pPgeBitmap : nullptr; break;
    case tw4800::editing::kTabActions: page = m_pPgeActions; break;
    case tw4800::editing::kTabHardkeys: page = edition ? HardkeysPage() : nullptr; break;
    case tw4800::editing::kTabColors: page = edition && m_nSelection == kStateButton ? m_pPgeColor : nullptr; break;
    // This is the device page, not m_pPgeSettings of the home set, so with the home folder
    // selected the code changes nothing.
    case tw4800::editing::kTabSettings: page = edition ? m_pPgeDeviceSettings : nullptr; break;
    case tw4800::editing::kTabGeneral: page = edition ? m_pPgeGeneral : nullptr; break;
    case tw4800::editing::kTabDimensions: page = edition ? m_pPgeDimension : nullptr; break;
    default: break;
  }
  if (page) SetActivePage(page);
}

int CPropShtProperties::OwnMessageHandler(int code) {
  Trace("CPropShtProperties::OwnMessageHandler", 50);
  switch (code) {
    // The main frame itself asks for this close, so it is not told again; closeEvent is the path
    // that reports to it.
    case 1:
      SavePosition();
      hide();
      break;
    case tw4800::editing::kPropsBitmaps: Refresh(m_pPgeBitmap); break;
    case tw4800::editing::kPropsLabel: Refresh(m_pPgeLabel); break;
    case tw4800::editing::kPropsPosition:
    case tw4800::editing::kPropsDimension: Refresh(m_pPgeDimension); break;
    case tw4800::editing::kPropsColors: Refresh(m_pPgeColor); break;
    case tw4800::editing::kPropsVersion: Refresh(m_pPgeGeneral); break;
    case tw4800::editing::kPropsSettings: Refresh(m_pPgeSettings); break;
    default: break;
  }
  return 1;
}

void CPropShtProperties::SendToMainFrame(int code) {
  if (m_toMainFrame) m_toMainFrame(code);
}

void CPropShtProperties::SavePosition() {
  auto& reg = tw4800::editor::Registry();
  // The frame's corner is what move() takes in RestorePosition. With geometry() the window would
  // shift by its border and title bar at every save and restore.
  const QRect r = frameGeometry();
  // Left of the primary screen the value is negative: -5 is stored as 4294967291, and the cast to
  // int on reading gives -5 again.
  reg.SaveRegistryValue(tw4800::editor::setting::kPropertiesX, static_cast<std::uint32_t>(r.left()));
  reg.SaveRegistryValue(tw4800::editor::setting::kPropertiesY, static_cast<std::uint32_t>(r.top()));
}

void CPropShtProperties::RestorePosition() {
  auto& reg = tw4800::editor::Registry();
  const int x = static_cast<int>(reg.GetRegistryValue(tw4800::editor::setting::kPropertiesX));
  const int y = static_cast<int>(reg.GetRegistryValue(tw4800::editor::setting::kPropertiesY));
  move(x, y);
  raise();
}

void CPropShtProperties::showEvent(QShowEvent* event) {
  // Just the first show moves the window; later ones leave it where the user put it.
  if (!m_bPositioned) {
    m_bPositioned = true;
    RestorePosition();
  }
  QWidget::showEvent(event);
}

void CPropShtProperties::closeEvent(QCloseEvent* event) {
  Trace("CPropShtProperties::OnClose", 10);
  // Without a main frame nobody could be told of the close, so the sheet refuses it and stays
  // open.
  if (!m_toMainFrame) {
    event->ignore();
    return;
  }
  SavePosition();
  m_toMainFrame(1);
  event->accept();
}

}  // namespace tw4800::props
