// The "Hard buttons" page: a picture of the remote's key panel with one button per programmable
// hard key; the chosen key's action list or built-in function is edited as on the Actions page,
// and a double-click on one of the two firm keys edits its label. The two editions differ in
// their keys and control ids only.
#pragma once

#include <vector>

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
    int id;             // control id
    int index;          // row of the edition's hard-key table
    const char* name;   // in the trace
    const char* glyph;  // drawn on the key button
    int x, y;           // place on the panel picture
    int w = 20, h = 18;  // size of the key button
  };
  // The edition's key buttons, the control ids of its two radio buttons and features combo, and
  // whether the page offers "Add IR Code ..." at all.
  struct Layout {
    const char* className;
    std::vector<Key> keys;
    const char* normal;
    const char* special;
    const char* features;
    bool offersIRCodes;
  };

  CPropPgeHardkeys(Layout layout, QWidget* parent);
  void UpdatePage() override;

  const std::vector<Key>& Keys() const { return m_layout.keys; }
  // A key button was pressed: that key becomes the current one.
  void SelectKey(int index);
  int CurrentIndex() const { return m_nIndex; }
  CHardkey* CurrentKey() const { return m_pKey; }
  QPushButton* KeyButton(int id) const;
  CActionListEditor* Editor() const { return m_pEditor; }
  // The label dialog of a firm key (double-click on 1034 or 1042).
  void EditLabel(int index);

 protected:
  // Every new window of the page starts on the first key (Volume Up).
  void OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CFolder* Folder() const;
  // Makes the key current and shows its button pushed, without a refresh.
  void CheckKey(int index);

  Layout m_layout;
  int m_nIndex = -1;
  CHardkey* m_pKey = nullptr;
  std::vector<QPushButton*> m_buttons;
  QWidget* m_pPanel = nullptr;
  CActionListEditor* m_pEditor = nullptr;
};

// The TW4800 remote's fifteen keys; it takes no IR codes on its keys.
class CPropPgeTW4800Hardkeys : public CPropPgeHardkeys {
  Q_OBJECT
 public:
  explicit CPropPgeTW4800Hardkeys(QWidget* parent = nullptr);
};

// The LXA720 remote's thirteen keys, IR codes included.
class CPropPgeLXA720Hardkeys : public CPropPgeHardkeys {
  Q_OBJECT
 public:
  explicit CPropPgeLXA720Hardkeys(QWidget* parent = nullptr);
};

}  // namespace tw4800::props
