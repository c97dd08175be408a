#pragma once

#include "pages/PropPage.h"

namespace tw4800::props {

class CPropPgeButtonActions : public CPropPage {
  Q_OBJECT
 public:
  explicit CPropPgeButtonActions(QWidget* parent = nullptr) : CPropPage(tr("Actions"), parent) {}
  void UpdatePage() override {}
};

}  // namespace tw4800::props
