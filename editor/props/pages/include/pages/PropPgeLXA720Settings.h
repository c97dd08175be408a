// The "Settings" page of the home folder: the LCD and backlight time-outs in seconds, each with
// a slider and a field; the backlight time-out is kept at or below the LCD time-out.
#pragma once

#include "pages/PropPage.h"

class QLineEdit;
class QSlider;

namespace tw4800::props {

class CPropPgeLXA720Settings : public CPropPage {
  Q_OBJECT
 public:
  explicit CPropPgeLXA720Settings(QWidget* parent = nullptr);
  void UpdatePage() override;

  QSlider* LcdSlider() const { return m_pLcdSlider; }
  QSlider* BacklightSlider() const { return m_pBackSlider; }
  QLineEdit* LcdEdit() const { return m_pLcdEdit; }
  QLineEdit* BacklightEdit() const { return m_pBackEdit; }
  int LcdTimeout() const { return m_nLcd; }
  int BacklightTimeout() const { return m_nBacklight; }

  void OnChangeLcd();
  void OnChangeBacklight();
  // A slider moved (`end`: the movement ended, which stores the values).
  void OnHScroll(QSlider* slider, bool end);
  void SetSettings();

 private:
  // Reads both fields; a field without a whole number in its range is refused with the range
  // message and shows its previous value again. False when one was refused.
  bool ReadFields();
  void WriteFields();

  int m_nLcd = 1;
  int m_nBacklight = 1;
  QSlider* m_pLcdSlider = nullptr;
  QSlider* m_pBackSlider = nullptr;
  QLineEdit* m_pLcdEdit = nullptr;
  QLineEdit* m_pBackEdit = nullptr;
  bool m_bLoading = false;
};

}  // namespace tw4800::props
