// The gallery's "Bitmaps" page: the category tree (" All" and the categories of group 0), the
// list of the selected category's bitmaps, "New category..." and "Import...".
#pragma once

#include <QRect>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class CListBoxODBitmaps;
class CPropShtGallery;
class CTreeCtrlCategories;
class QPushButton;
class QTreeWidgetItem;

class CPropPgeGalBitmap : public QWidget {
  Q_OBJECT
 public:
  explicit CPropPgeGalBitmap(QWidget* parent = nullptr);

  void SetDlgOwner(CPropShtGallery* owner) { m_pDlgOwner = owner; }
  CPropShtGallery* GetDlgOwner() const { return m_pDlgOwner; }
  void SetDragSourceRect(const QRect& rect) { m_dragSource = rect; }
  QRect GetDragSourceRect() const { return m_dragSource; }

  void OnInitDialog();
  void OnSelchangedCategories();
  void OnSelchangeListBitmaps();
  void OnNewCat();
  void OnImport();

  // The gallery operations (the deletes ask first).
  bool RenameCategory(long category, int group, const QString& name);
  bool DeleteCategory(long category);
  bool DragBitmap(long category, const QString& fileName, bool copy);
  bool DeleteBitmap(const QString& fileName);
  bool DeleteBitmap(long bitmapId);

  CTreeCtrlCategories* Tree() const { return m_pTree; }
  CListBoxODBitmaps* List() const { return m_pList; }
  QPushButton* ImportButton() const { return m_pImport; }
  QPushButton* NewCategoryButton() const { return m_pNewCat; }

  // The questions of the two commands; by default the input dialog and the import dialog.
  std::function<std::optional<QString>()> askCategoryName;
  std::function<std::optional<std::filesystem::path>()> askImportFile;

 private:
  void ListBitmaps(const std::vector<QString>& names);
  QTreeWidgetItem* FindRoot(const QString& text) const;

  CPropShtGallery* m_pDlgOwner = nullptr;
  CTreeCtrlCategories* m_pTree;
  CListBoxODBitmaps* m_pList;
  QPushButton* m_pNewCat;
  QPushButton* m_pImport;
  QRect m_dragSource;
};
