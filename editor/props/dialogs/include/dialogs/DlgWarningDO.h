// The "Warning" shown when a device-overview page is opened: those pages are generated at every
// save; the box switches the warning off ("Warning DO" setting).
#pragma once

#include <QtWidgets/QDialog>

class QCheckBox;

namespace tw4800::props {

class CDlgWarningDO : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgWarningDO(QWidget* parent = nullptr);
  QCheckBox* ShowAgainBox() const { return m_pShowAgain; }

  // Runs the warning when the setting asks for it; true when it was shown.
  static bool ShowIfWanted(QWidget* parent);

 public slots:
  void accept() override;  // OnOK: stores the box; Esc stores nothing

 private:
  QCheckBox* m_pShowAgain = nullptr;
};

}  // namespace tw4800::props
