// The gallery's "Buttons" page: the button categories (group 1) and "New category...". Its other
// controls are not served yet and are shown disabled.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class CPropShtGallery;
class QPushButton;
class QTreeWidget;

class CPropPgeGalButton : public QWidget {
  Q_OBJECT
 public:
  explicit CPropPgeGalButton(QWidget* parent = nullptr);

  void SetDlgOwner(CPropShtGallery* owner) { m_pDlgOwner = owner; }
  void OnInitDialog();
  void OnNewCat();

  QTreeWidget* Tree() const { return m_pTree; }
  std::function<std::optional<QString>()> askCategoryName;

 private:
  CPropShtGallery* m_pDlgOwner = nullptr;
  QTreeWidget* m_pTree;
  QPushButton* m_pNewCat;
  QString m_strEditing;
};
