// The "No Properties" page of an empty selection.
#pragma once

#include "pages/PropPage.h"

namespace tw4800::props {

class CPropPgeNoProps : public CPropPage {
  Q_OBJECT
 public:
  explicit CPropPgeNoProps(QWidget* parent = nullptr);
  void UpdatePage() override {}
};

}  // namespace tw4800::props
