/*
 * Runs the gallery dialog, modal or modeless, around a bitmap page and a button page. The
 * constructor creates both pages without tabs; ShowTab picks the tabs for a modal run, and
 * PrepareModal or Create then adds the tabs and fills the pages. A counter shared by the sheets
 * keeps one database connection open until the last sheet is destroyed. The window position is
 * read on opening and stored when the sheet moves or a modeless one closes.
 */
#include "gallery/PropShtGallery.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "GalleryTrace.h"
#include "db/Database.h"
#include "gallery/PropPgeGalBitmap.h"
#include "gallery/PropPgeGalButton.h"
#include "gallery/TreeCtrlCategories.h"

using tw4800::gallery::Trace;
namespace setting = tw4800::editor::setting;

namespace {
// The sheets that exist (a modal one may run while the modeless one is open).
int g_nGalleryUsers = 0;
}  // namespace

CPropShtGallery::CPropShtGallery(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_pOwnerWindow(parent) {
  Trace("CPropShtGallery::CPropShtGallery");
  setWindowTitle(caption);
  m_pTabs = new QTabWidget(this);
  m_pBitmapPage = new CPropPgeGalBitmap;
  m_pButtonPage = new CPropPgeGalButton;
  m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pTabs);
  layout->addWidget(m_pButtons);
  connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  m_firstPage = firstPage;
  // Counted whether or not the open below succeeds, so the destructor's decrement has its match. A
  // later sheet that finds no connection tries the open again.
  ++g_nGalleryUsers;
  if (!tw4800::db::Connections().GetDatabaseGallery() &&
      !tw4800::db::Connections().OpenDatabaseGallery(tw4800::db::GalleryConnectString()))
    Trace("CPropShtGallery::CPropShtGallery UINT -> Error openining Database", 0);
  resize(560, 420);
}

CPropShtGallery::~CPropShtGallery() {
  Trace("CPropShtGallery::~CPropShtGallery");
  // Pages not added to the tabs have no parent.
  if (!m_pBitmapPage->parent()) delete m_pBitmapPage;
  if (!m_pButtonPage->parent()) delete m_pButtonPage;
  // With a modal sheet over the modeless one the count goes from 2 to 1 and the connection stays;
  // only the step to 0 closes it.
  if (--g_nGalleryUsers == 0) tw4800::db::Connections().CloseDatabaseGallery();
}

std::string CPropShtGallery::GetPathBitmaps() {
  std::string path = tw4800::db::CGalleryStore::DefaultFolder().string();
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

void CPropShtGallery::ShowTab(int tab, bool exclusive) {
  Trace("CPropShtGallery::ShowTab", 10);
  // ShowTab(0, true) leaves just the bitmap tab; without exclusive the tab joins those already
  // chosen. PrepareModal reads these flags, so choose before calling it. Create ignores them.
  if (exclusive) m_bShowBitmaps = m_bShowButtons = false;
  if (tab == 0) m_bShowBitmaps = true;
  if (tab == 1) m_bShowButtons = true;
}

void CPropShtGallery::AddPages(bool bitmaps, bool buttons) {
  m_pBitmapPage->SetDlgOwner(this);
  m_pButtonPage->SetDlgOwner(this);
  // indexOf gives -1 for a page without a tab, so a second call neither adds nor initialises a
  // page twice.
  if (bitmaps && m_pTabs->indexOf(m_pBitmapPage) < 0) {
    m_pTabs->addTab(m_pBitmapPage, QStringLiteral("Bitmaps"));
    m_pBitmapPage->OnInitDialog();
  }
  if (buttons && m_pTabs->indexOf(m_pButtonPage) < 0) {
    m_pTabs->addTab(m_pButtonPage, QStringLiteral("Buttons"));
    m_pButtonPage->OnInitDialog();
  }
  // This is a tab index: with one tab shown, a first page of 1 is out of range and the current tab
  // stays.
  if (m_firstPage >= 0 && m_firstPage < m_pTabs->count()) m_pTabs->setCurrentIndex(m_firstPage);
}

void CPropShtGallery::PrepareModal() {
  Trace("CPropShtGallery::DoModal");
  AddPages(m_bShowBitmaps, m_bShowButtons);
  m_bModal = true;
  setModal(true);
  RestorePosition();
}

int CPropShtGallery::ModalResult(int dialogResult) const {
  // Without a chosen path even the OK button counts as a cancel.
  if (m_strFullPath.empty()) return IDCANCEL;
  return dialogResult == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CPropShtGallery::DoModal() {
  PrepareModal();
  return ModalResult(exec());
}

void CPropShtGallery::Create() {
  Trace("CPropShtGallery::Create");
  AddPages(true, true);
  m_bModal = false;
  setModal(false);
  // The sheet deletes itself after closing, so it must be on the heap and its pointer must not be
  // used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  RestorePosition();
  show();
}

int CPropShtGallery::OnModelessGallery(int wParam) {
  Trace("CPropShtGallery::OnModelessGallery", 50);
  if (wParam == kCloseGallery) {
    SavePosition();
    // close() runs closeEvent before it returns; the flag keeps that from telling the owner about
    // a close it asked for itself.
    m_bClosingByMessage = true;
    close();  // a modeless sheet is deleted later, from the event loop
    m_bClosingByMessage = false;
  }
  return 1;
}

void CPropShtGallery::closeEvent(QCloseEvent* event) {
  Trace("CPropShtGallery::OnClose", 10);
  if (!m_bModal) {
    SavePosition();
    if (!m_bClosingByMessage && onModelessClosed) onModelessClosed(kCloseGallery);
  }
  QDialog::closeEvent(event);
}

void CPropShtGallery::SetTreeCtrlWhileEditing(CTreeCtrlCategories* tree) {
  Trace("CPropShtGallery::SetTreeCtrlWhileEditing", 10);
  m_pEditingTree = tree;
}

void CPropShtGallery::RestorePosition() {
  Trace("CPropShtGallery::RestorePosition");
  auto& reg = tw4800::editor::Registry();
  const int x = static_cast<int>(reg.GetRegistryValue(setting::kGalleryX));
  const int y = static_cast<int>(reg.GetRegistryValue(setting::kGalleryY));
  // move() can raise moveEvent, which would write the position back while it is being restored.
  m_bRestoring = true;
  move(x, y);
  m_bRestoring = false;
  raise();
}

void CPropShtGallery::SavePosition() {
  Trace("CPropShtGallery::SavePosition");
  const QPoint p = frameGeometry().topLeft();
  auto& reg = tw4800::editor::Registry();
  // The settings hold unsigned values, so a corner at x = -8 is stored as 0 instead of wrapping to
  // a huge number.
  reg.SaveRegistryValue(setting::kGalleryX, static_cast<std::uint32_t>(std::max(0, p.x())));
  reg.SaveRegistryValue(setting::kGalleryY, static_cast<std::uint32_t>(std::max(0, p.y())));
}

void CPropShtGallery::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (!m_bRestoring && isVisible()) SavePosition();
}
