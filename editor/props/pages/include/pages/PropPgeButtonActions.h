// The "Actions" page: the action list of the selected screen button, or the built-in function
// that it runs instead.
#pragma once

#include "pages/PropPage.h"

namespace tw4800::props {

class CActionListEditor;

class CPropPgeButtonActions : public CPropPage {
  Q_OBJECT
 public:
  explicit CPropPgeButtonActions(QWidget* parent = nullptr);
  void UpdatePage() override;
  CActionListEditor* Editor() const { return m_pEditor; }

 private:
  CActionListEditor* m_pEditor = nullptr;
};

}  // namespace tw4800::props
