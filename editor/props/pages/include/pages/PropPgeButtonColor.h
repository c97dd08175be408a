// The "Colors" page: background and label colours of the released and pressed states of the
// selected button, picked from the document's colours, with a preview of each state.
#pragma once

#include <array>

#include "pages/PropPage.h"

class QToolButton;

namespace tw4800::props {

// The label "Label" in the device font on a background colour.
class CLabelPreview : public QWidget {
  Q_OBJECT
 public:
  explicit CLabelPreview(QWidget* parent = nullptr);
  void SetColors(unsigned background, unsigned text);
  void SetText(std::string bytes);
  unsigned Background() const { return m_background; }
  unsigned TextColor() const { return m_text; }
  QSize sizeHint() const override { return {120, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  unsigned m_background = 0;
  unsigned m_text = 0;
  std::string m_bytes = "Label";
};

class CPropPgeButtonColor : public CPropPage {
  Q_OBJECT
 public:
  // Picker ids.
  enum Picker : int { kBackReleased = 1070, kTextReleased = 1071, kBackPressed = 1069, kTextPressed = 1072 };

  explicit CPropPgeButtonColor(QWidget* parent = nullptr);
  void UpdatePage() override;

  // The user chose `color` (COLORREF) in a picker.
  void ChooseColor(int picker, unsigned color);
  unsigned PickerColor(int picker) const;
  QToolButton* PickerButton(int picker) const;
  CLabelPreview* Preview(int state) const { return m_previews[state]; }
  // The entries of a picker's popup: the document's colours, "Default" and "Custom...".
  QStringList PopupEntries(int picker) const;

 private:
  int Slot(int picker) const;
  void FillPopup(int picker);
  void SetColors(int state, bool label, unsigned color);

  std::array<QToolButton*, 4> m_pickers{};
  std::array<unsigned, 4> m_colors{};
  std::array<CLabelPreview*, 2> m_previews{};
};

}  // namespace tw4800::props
