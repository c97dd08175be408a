// The "Hard buttons" page: a picture of the remote's key panel with one button per programmable
// hard key; the chosen key's action list or built-in function is edited as on the Actions page,
// and a double-click on one of the two firm keys edits its label.
#pragma once

#include <array>

#include "pages/PropPage.h"

class CFolder;
class CHardkey;
class QPushButton;

namespace tw4800::props {

class CActionListEditor;

class CPropPgeHardkeys : public CPropPage {
  Q_OBJECT
 public:
  struct Key {
    int id;          // control id
    int index;       // row of the edition's hard-key table
    const char* name;
    int x, y;        // place on the panel picture
  };
  static const std::array<Key, 15>& Keys();

  explicit CPropPgeHardkeys(QWidget* parent = nullptr);
  void UpdatePage() override;

  // A key button was pressed: that key becomes the current one.
  void SelectKey(int index);
  int CurrentIndex() const { return m_nIndex; }
  CHardkey* CurrentKey() const { return m_pKey; }
  QPushButton* KeyButton(int id) const;
  CActionListEditor* Editor() const { return m_pEditor; }
  // The label dialog of a firm key (double-click on 1034 or 1042).
  void EditLabel(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CFolder* Folder() const;

  int m_nIndex = 7;
  CHardkey* m_pKey = nullptr;
  std::array<QPushButton*, 15> m_buttons{};
  QWidget* m_pPanel = nullptr;
  CActionListEditor* m_pEditor = nullptr;
};

}  // namespace tw4800::props
