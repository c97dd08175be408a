/*
 * Connects the category tree, the bitmap list and the gallery store of the owning sheet. Selecting
 * a category refills the list from the store, and selecting a bitmap records its full path in the
 * sheet, which is what the sheet hands out as its result. New categories and imports go to the
 * store first and appear in the controls after it succeeds. The tree and the list call back into
 * the page to rename, delete or move things. SetDlgOwner has to come before OnInitDialog, since
 * without an owner the tree gets no stored categories.
 */
#include "gallery/PropPgeGalBitmap.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "GalleryTrace.h"
#include "db/Database.h"
#include "gallery/DlgImportBitmap.h"
#include "gallery/DlgInputString.h"
#include "gallery/ListBoxODBitmaps.h"
#include "gallery/PropShtGallery.h"
#include "gallery/TreeCtrlCategories.h"
#include "tw4800/ui.h"

using tw4800::db::CGalleryStore;
using tw4800::gallery::Trace;

namespace {
std::optional<QString> AskName(QWidget* parent) {
  CDlgInputString dlg(parent);
  dlg.SetLabel(QStringLiteral("Enter new category"));
  dlg.SetDlgHeader(QStringLiteral("Add category"));
  if (dlg.DoModal() != 1) return std::nullopt;
  return dlg.GetInputString();
}
}  // namespace

CPropPgeGalBitmap::CPropPgeGalBitmap(QWidget* parent) : QWidget(parent) {
  Trace("CPropPgeGalBitmap::CPropPgeGalBitmap");
  auto* categories = new QGroupBox(QStringLiteral("Categories"), this);
  m_pTree = new CTreeCtrlCategories(categories);
  m_pNewCat = new QPushButton(QStringLiteral("New category..."), categories);
  auto* left = new QVBoxLayout(categories);
  left->addWidget(m_pTree);
  left->addWidget(m_pNewCat, 0, Qt::AlignLeft);

  auto* bitmaps = new QGroupBox(QStringLiteral("Bitmaps"), this);
  m_pList = new CListBoxODBitmaps(bitmaps);
  m_pImport = new QPushButton(QStringLiteral("Import..."), bitmaps);
  auto* right = new QVBoxLayout(bitmaps);
  right->addWidget(m_pList);
  right->addWidget(m_pImport, 0, Qt::AlignLeft);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(categories, 1);
  layout->addWidget(bitmaps, 1);
  // Import needs a category to file the bitmap under; OnSelchangedCategories enables the button
  // once one is selected.
  m_pImport->setEnabled(false);

  connect(m_pNewCat, &QPushButton::clicked, this, [this] { OnNewCat(); });
  connect(m_pImport, &QPushButton::clicked, this, [this] { OnImport(); });
  connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this] { OnSelchangedCategories(); });
  connect(m_pList, &QListWidget::currentRowChanged, this, [this] { OnSelchangeListBitmaps(); });

  // Both questions are replaceable functions, so the commands can run without showing a dialog. An
  // empty optional means the user cancelled.
  askCategoryName = [this] { return AskName(this); };
  askImportFile = [this]() -> std::optional<std::filesystem::path> {
    CDlgImportBitmap dlg(true, QStringLiteral(".bmp"), QString(),
                         QStringLiteral("Bitmaps (*.bmp)|*.bmp||"), this);
    if (dlg.DoModal() != 1 || dlg.GetPathName().isEmpty()) return std::nullopt;
    return std::filesystem::path(dlg.GetPathName().toStdString());
  };
}

void CPropPgeGalBitmap::OnInitDialog() {
  Trace("CPropPgeGalBitmap::OnInitDialog");
  // The tree and the list reach the store through this page, so they get their parent before they
  // are filled.
  m_pTree->SetParentView(this);
  m_pTree->Initialize();
  m_pList->SetParentView(this);
  m_pTree->clear();
  // " All" is added even when no gallery connection is open. Its leading space is what marks it as
  // the special item.
  m_pTree->InsertSorted(QStringLiteral(" All"), 0);
  if (!m_pDlgOwner || !tw4800::db::Connections().GetDatabaseGallery()) return;
  for (const auto& c : m_pDlgOwner->Store().CategoriesOfGroup(tw4800::db::kGroupBitmaps))
    m_pTree->InsertSorted(c.name, c.id);
}

void CPropPgeGalBitmap::ListBitmaps(const std::vector<QString>& names) {
  for (const QString& name : names) {
    // Entries are appended, so a caller that wants a fresh list clears it first. The item must
    // exist before SetItemBitmap can address it as the last row.
    m_pList->addItem(name);
    const auto path = m_pDlgOwner ? m_pDlgOwner->Store().FilePath(name) : std::nullopt;
    // A name for which the store gives no path is still listed, but without a picture.
    m_pList->SetItemBitmap(m_pList->count() - 1,
                           path ? QString::fromStdString(path->string()) : QString());
  }
}

void CPropPgeGalBitmap::OnSelchangedCategories() {
  Trace("CPropPgeGalBitmap::OnSelchangedCategories", 50);
  m_pList->clear();
  // The recorded path belonged to a bitmap of the previous category, so it is dropped along with
  // the list.
  if (m_pDlgOwner) m_pDlgOwner->SetFullPathBitmap({});
  QTreeWidgetItem* item = m_pTree->currentItem();
  if (!item || !m_pDlgOwner) {
    m_pImport->setEnabled(false);
    return;
  }
  if (CTreeCtrlCategories::IsAllItem(item)) {
    m_pImport->setEnabled(false);
    // " All" spans the whole group and is no category of its own, so it lists by group and offers
    // no import.
    ListBitmaps(m_pDlgOwner->Store().BitmapsOfGroup(tw4800::db::kGroupBitmaps));
    return;
  }
  m_pImport->setEnabled(true);
  ListBitmaps(m_pDlgOwner->Store().BitmapsOfCategory(CTreeCtrlCategories::ItemData(item)));
}

void CPropPgeGalBitmap::OnSelchangeListBitmaps() {
  Trace("CPropPgeGalBitmap::OnSelchangeListBitmaps", 10);
  if (!m_pDlgOwner) return;
  const int row = m_pList->currentRow();
  if (row < 0) {
    // Without a selected row the sheet must not keep an old path, or it would report a bitmap that
    // is no longer chosen.
    m_pDlgOwner->SetFullPathBitmap({});
    return;
  }
  // GetPathBitmaps ends in '/', so the entry's file name can be appended directly.
  m_pDlgOwner->SetFullPathBitmap(CPropShtGallery::GetPathBitmaps() +
                                 m_pList->item(row)->text().toStdString());
}

QTreeWidgetItem* CPropPgeGalBitmap::FindRoot(const QString& text) const {
  // The comparison is exact, including case; the result is null when no root item has this text.
  for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
    if (m_pTree->topLevelItem(i)->text(0) == text) return m_pTree->topLevelItem(i);
  return nullptr;
}

void CPropPgeGalBitmap::OnNewCat() {
  Trace("CPropPgeGalBitmap::OnNewCat", 10);
  const auto name = askCategoryName ? askCategoryName() : std::nullopt;
  // A leading space is refused because the tree would take such an item for " All". The check is
  // repeated here since askCategoryName may be replaced.
  if (!name || name->startsWith(QLatin1Char(' ')) || !m_pDlgOwner ||
      !tw4800::db::Connections().GetDatabaseGallery())
    return;
  long id = -1;
  switch (m_pDlgOwner->Store().AddCategory(tw4800::db::kGroupBitmaps, *name, &id)) {
    case CGalleryStore::AddResult::Added: {
      QTreeWidgetItem* item = m_pTree->InsertSorted(*name, id);
      // Making the item current fires OnSelchangedCategories, which lists the new category and
      // enables Import.
      m_pTree->setCurrentItem(item);
      m_pTree->scrollToItem(item);
      break;
    }
    case CGalleryStore::AddResult::Exists:
      // An existing category is selected instead of added twice.
      if (QTreeWidgetItem* item = FindRoot(*name)) {
        m_pTree->setCurrentItem(item);
        m_pTree->scrollToItem(item);
      }
      break;
    case CGalleryStore::AddResult::Failed:
      tw4800::ui::messageBox("The category could not be added: " + m_pDlgOwner->Store().LastError(),
                             {}, tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Warning);
      break;
  }
}

void CPropPgeGalBitmap::OnImport() {
  Trace("CPropPgeGalBitmap::OnImport", 10);
  QTreeWidgetItem* item = m_pTree->currentItem();
  // The disabled button already blocks this, but OnImport is public and can be called directly.
  if (!m_pDlgOwner || !item || CTreeCtrlCategories::IsAllItem(item)) return;
  const auto file = askImportFile ? askImportFile() : std::nullopt;
  if (!file) return;
  QString name;
  if (!m_pDlgOwner->Store().ImportBitmap(*file, CTreeCtrlCategories::ItemData(item), &name)) {
    tw4800::ui::messageBox("The bitmap could not be imported: " + m_pDlgOwner->Store().LastError(),
                           {}, tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Warning);
    return;
  }
  // The store returns the name of the imported bitmap, and just that entry is appended; the others
  // need no reload.
  ListBitmaps({name});
}

bool CPropPgeGalBitmap::RenameCategory(long category, int group, const QString& name) {
  return m_pDlgOwner && m_pDlgOwner->Store().RenameCategory(category, group, name);
}

bool CPropPgeGalBitmap::DeleteCategory(long category) {
  // Checked before the question, so the user is not asked to confirm a delete that cannot be
  // carried out. False also covers a refused question, and callers then keep their item.
  if (!m_pDlgOwner || !tw4800::db::Connections().GetDatabaseGallery()) return false;
  if (tw4800::ui::messageBox("Are you sure to delete this category", {}, tw4800::ui::Buttons::OkCancel,
                             tw4800::ui::Icon::Question) != tw4800::ui::kOk)
    return false;
  return m_pDlgOwner->Store().DeleteCategory(category);
}

bool CPropPgeGalBitmap::DragBitmap(long category, const QString& fileName, bool copy) {
  // Passes the drop on to the store; false without an owner. The copy flag separates filing the
  // bitmap additionally from moving it.
  return m_pDlgOwner && m_pDlgOwner->Store().DragBitmap(category, fileName, copy);
}

bool CPropPgeGalBitmap::DeleteBitmap(const QString& fileName) {
  if (!m_pDlgOwner || !tw4800::db::Connections().GetDatabaseGallery()) return false;
  if (tw4800::ui::messageBox("Are you sure to delete this bitmap", {}, tw4800::ui::Buttons::OkCancel,
                             tw4800::ui::Icon::Question) != tw4800::ui::kOk)
    return false;
  return m_pDlgOwner->Store().DeleteBitmap(fileName);
}

// Same steps as the overload by file name, for callers that hold the bitmap's id.
bool CPropPgeGalBitmap::DeleteBitmap(long bitmapId) {
  if (!m_pDlgOwner || !tw4800::db::Connections().GetDatabaseGallery()) return false;
  if (tw4800::ui::messageBox("Are you sure to delete this bitmap", {}, tw4800::ui::Buttons::OkCancel,
                             tw4800::ui::Icon::Question) != tw4800::ui::kOk)
    return false;
  return m_pDlgOwner->Store().DeleteBitmap(bitmapId);
}
