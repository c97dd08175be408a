// The "Label" page: the label and font size of the selected button, or the name of the selected
// page or device, typed on the device-font keyboard. Every keystroke is one undo step.
#pragma once

#include <string>

#include "pages/PropPage.h"

class QComboBox;
class QLineEdit;

namespace tw4800::props {

class CDeviceKeyboard;

class CPropPgeLabel : public CPropPage {
  Q_OBJECT
 public:
  explicit CPropPgeLabel(QWidget* parent = nullptr);
  void UpdatePage() override;

  QLineEdit* LabelEdit() const { return m_pEdit; }
  QComboBox* FontSizeCombo() const { return m_pCombo; }
  CDeviceKeyboard* Keyboard() const { return m_pKeyboard; }

  void OnChangeLabel();
  void OnSelchangeFontsize();

 private:
  void FillFonts();

  std::string m_strLabel;
  QLineEdit* m_pEdit = nullptr;
  QComboBox* m_pCombo = nullptr;
  CDeviceKeyboard* m_pKeyboard = nullptr;
  const void* m_pFilledFor = nullptr;
  bool m_bLoading = false;
};

}  // namespace tw4800::props
