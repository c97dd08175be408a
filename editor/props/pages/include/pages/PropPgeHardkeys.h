#pragma once

#include "pages/PropPage.h"

namespace tw4800::props {

class CPropPgeHardkeys : public CPropPage {
  Q_OBJECT
 public:
  explicit CPropPgeHardkeys(QWidget* parent = nullptr) : CPropPage(tr("Hard buttons"), parent) {}
  void UpdatePage() override {}
};

}  // namespace tw4800::props
