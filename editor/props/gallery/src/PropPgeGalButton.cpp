/*
 * Shows the button categories of the gallery and lets the user add new ones. OnInitDialog fills
 * the tree from the owner's store, and OnNewCat asks for a name, stores it and inserts it at its
 * sorted place. Each root item keeps its name twice, as visible text and under kNameRole, so that
 * an edit in place can be undone. The owner must be set before OnInitDialog, because without it
 * the tree stays empty.
 */
#include "gallery/PropPgeGalButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "GalleryTrace.h"
#include "db/Database.h"
#include "db/IrCodeCascade.h"
#include "gallery/DlgInputString.h"
#include "gallery/PropShtGallery.h"

using tw4800::gallery::Trace;

namespace {
// Item data role holding the category's name, untouched by editing, which changes the visible
// text.
constexpr int kNameRole = Qt::UserRole + 2;
}

CPropPgeGalButton::CPropPgeGalButton(QWidget* parent) : QWidget(parent) {
  Trace("CPropPgeGalButton::CPropPgeGalButton");
  auto* categories = new QGroupBox(QStringLiteral("Categories"), this);
  m_pTree = new QTreeWidget(categories);
  m_pTree->setHeaderHidden(true);
  m_pTree->setRootIsDecorated(false);
  // Editing starts with a click on the selected item or with the platform's edit key.
  m_pTree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  m_pNewCat = new QPushButton(QStringLiteral("New category..."), categories);
  auto* catLayout = new QVBoxLayout(categories);
  catLayout->addWidget(m_pTree);
  catLayout->addWidget(m_pNewCat, 0, Qt::AlignLeft);

  // Controls that no command serves yet: shown, disabled.
  auto* buttons = new QGroupBox(QStringLiteral("Buttons"), this);
  auto* buttonList = new QListWidget(buttons);
  auto* properties = new QPushButton(QStringLiteral("Properties ..."), buttons);
  auto* duplicate = new QPushButton(QStringLiteral("Duplicate"), buttons);
  auto* importCf = new QPushButton(QStringLiteral("Import from CF..."), buttons);
  auto* buttonsLayout = new QGridLayout(buttons);
  buttonsLayout->addWidget(buttonList, 0, 0, 1, 3);
  buttonsLayout->addWidget(properties, 1, 0);
  buttonsLayout->addWidget(duplicate, 1, 1);
  buttonsLayout->addWidget(importCf, 1, 2);
  auto* actions = new QGroupBox(QStringLiteral("Action List"), this);
  auto* include = new QCheckBox(QStringLiteral("Include action list"), actions);
  auto* actionList = new QListWidget(actions);
  auto* actionsLayout = new QVBoxLayout(actions);
  actionsLayout->addWidget(include);
  actionsLayout->addWidget(actionList);
  auto* defaults = new QGroupBox(QStringLiteral("Default button"), this);
  auto* label = new QLabel(QStringLiteral("Button"), defaults);
  auto* setDefault = new QPushButton(QStringLiteral("Set as Default"), defaults);
  auto* defaultsLayout = new QHBoxLayout(defaults);
  defaultsLayout->addWidget(label, 1);
  defaultsLayout->addWidget(setDefault);
  // These are disabled one by one, so their group boxes keep their normal look.
  for (QWidget* w : std::initializer_list<QWidget*>{buttonList, properties, duplicate, importCf,
                                                    include, actionList, label, setDefault})
    w->setEnabled(false);

  auto* layout = new QGridLayout(this);
  // The categories span the three rows on the left, next to the three groups stacked on the right.
  layout->addWidget(categories, 0, 0, 3, 1);
  layout->addWidget(buttons, 0, 1);
  layout->addWidget(actions, 1, 1);
  layout->addWidget(defaults, 2, 1);

  connect(m_pNewCat, &QPushButton::clicked, this, [this] { OnNewCat(); });
  // A name edited in place goes back to the category's name when the edit ends.
  connect(m_pTree, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* item) {
    const QString name = item->data(0, kNameRole).toString();
    // setText fires itemChanged again, but by then text and name are equal, so the second call
    // does nothing and the recursion ends.
    if (item->text(0) != name) item->setText(0, name);
  });
  // Replaceable like the question of the bitmap page; an empty optional means the dialog was
  // cancelled.
  askCategoryName = [this]() -> std::optional<QString> {
    CDlgInputString dlg(this);
    dlg.SetLabel(QStringLiteral("Enter new category"));
    dlg.SetDlgHeader(QStringLiteral("Add category"));
    if (dlg.DoModal() != 1) return std::nullopt;
    return dlg.GetInputString();
  };
}

namespace {
void InsertRoot(QTreeWidget* tree, const QString& name) {
  // The position is worked out from the texts of the root items already present, so inserting one
  // at a time keeps the tree sorted.
  const int pos = tw4800::db::SortedInsertPosition(
      name, tree->topLevelItemCount(), [&](int i) { return tree->topLevelItem(i)->text(0); });
  auto* item = new QTreeWidgetItem;
  // Name, text and flags are set while the item is outside the tree, so no itemChanged is sent for
  // it. Setting the text of an inserted item before its name would make the handler reset it to an
  // empty string.
  item->setData(0, kNameRole, name);
  item->setText(0, name);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree->insertTopLevelItem(pos, item);
}
}  // namespace

void CPropPgeGalButton::OnInitDialog() {
  Trace("CPropPgeGalButton::OnInitDialog");
  // Cleared before the checks, so a repeated call does not double the categories, and a missing
  // owner or connection leaves an empty tree.
  m_pTree->clear();
  if (!m_pDlgOwner || !tw4800::db::Connections().GetDatabaseGallery()) return;
  for (const auto& c : m_pDlgOwner->Store().CategoriesOfGroup(tw4800::db::kGroupButtons))
    InsertRoot(m_pTree, c.name);
}

void CPropPgeGalButton::OnNewCat() {
  Trace("CPropPgeGalButton::OnNewCat", 10);
  // An unset function counts as a cancelled question; calling an empty std::function would throw.
  const auto name = askCategoryName ? askCategoryName() : std::nullopt;
  if (!name || !m_pDlgOwner || !tw4800::db::Connections().GetDatabaseGallery()) return;
  long id = -1;
  // The tree changes just for a category that was really added. With any other result it stays as
  // it is, so an existing name does not appear twice.
  if (m_pDlgOwner->Store().AddCategory(tw4800::db::kGroupButtons, *name, &id) ==
      tw4800::db::CGalleryStore::AddResult::Added)
    InsertRoot(m_pTree, *name);
}
