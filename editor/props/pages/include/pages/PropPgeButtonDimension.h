// The "Dimensions" page: position (X, Y) and size (W, H) of the selected button in pixels,
// checked against its page and the other buttons when a field loses the focus.
#pragma once

#include "pages/PropPage.h"

namespace tw4800::props {

class CUndoEdit;

class CPropPgeButtonDimension : public CPropPage {
  Q_OBJECT
 public:
  enum Field : int { kX = 1081, kY = 1082, kW = 1084, kH = 1085 };

  explicit CPropPgeButtonDimension(QWidget* parent = nullptr);
  void UpdatePage() override;
  CUndoEdit* Edit(int field) const;

  // The field lost the focus: the typed value is checked and applied, or refused with the
  // message and the old value back.
  void OnKillfocus(int field);
  bool SetPosition();
  bool SetDimension();

 private:
  void ReadFields();
  void WriteFields();

  int m_nX = 0, m_nY = 0, m_nW = 1, m_nH = 1;
  bool m_bPositionChanged = false;
  bool m_bSizeChanged = false;
  bool m_bLoading = false;
  CUndoEdit* m_pX = nullptr;
  CUndoEdit* m_pY = nullptr;
  CUndoEdit* m_pW = nullptr;
  CUndoEdit* m_pH = nullptr;
};

}  // namespace tw4800::props
