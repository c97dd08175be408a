// The "Bitmaps" page: the released and pressed bitmaps of the selected button, chosen from the
// bitmap gallery or removed, with a preview of each. The released bitmap sets the button's size.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pages/PropPage.h"

class QLabel;
class QPushButton;

namespace tw4800::props {

class CPropPgeButtonBitmap : public CPropPage {
  Q_OBJECT
 public:
  // Results of SetBitmap; every result but kDone leaves the button and the pool as they were.
  enum Result : int {
    kDone = 0,
    kLargerThanReleased = 1,
    kSmallerThanPressed = 2,
    kOutsidePage = 3,
    kNotLoaded = 4,  // the file did not load into the pool
  };

  explicit CPropPgeButtonBitmap(QWidget* parent = nullptr);
  void UpdatePage() override;

  // How a bitmap file is chosen: by default the gallery sheet on its bitmap tab; nullopt when
  // the user chose none.
  using Chooser = std::function<std::optional<std::string>(QWidget* parent)>;
  void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

  void OnImport(int state);
  void OnRemove(int state);
  int SetBitmap(const std::string& path, int state);
  bool RemoveBitmap(int state);

  QLabel* NoBitmapText(int state) const { return m_pNoBitmap[state]; }
  // The rectangle in which the preview of a state is drawn (preview coordinates).
  static QRect FitRect(QSize bitmap, QRect area);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The undo element of the state's bitmap as it is now (with the button's size, which a pressed
  // bitmap sets for a button without a released one).
  std::unique_ptr<tw4800::editing::CUndoRedoElement> MakeUndo(int state) const;
  // The "No bitmap" texts follow the button's bitmaps; the previews are repainted.
  void ShowPreviews();

  Chooser m_chooser;
  QLabel* m_pNoBitmap[2] = {};
  QWidget* m_pArea[2] = {};
};

}  // namespace tw4800::props
