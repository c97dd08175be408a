// The modeless "Grid & Border settings" window: grid columns and rows and the border margin of
// the page canvas, stored in the settings at every valid keystroke and announced to the main
// frame (2 columns, 3 rows, 4 margin; 1 when the close box closed it).
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace tw4800::props {

class CDlgGridBorderSettings : public QWidget {
  Q_OBJECT
 public:
  using MainFrameLink = std::function<int(int)>;
  explicit CDlgGridBorderSettings(MainFrameLink toMainFrame, QWidget* parent = nullptr);

  QLineEdit* ColumnsEdit() const { return m_pColumns; }
  QLineEdit* RowsEdit() const { return m_pRows; }
  QLineEdit* MarginEdit() const { return m_pMargin; }

  // Requests of the main frame: 1 closes (the position is stored); always 1.
  int OwnMessageHandler(int code);
  void SavePosition();
  void RestorePosition();
  // The field changed: its value is checked and stored.
  void OnChange(QLineEdit* field);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool ReadField(QLineEdit* field);
  void WriteFields();

  MainFrameLink m_toMainFrame;
  int m_nColumns = 0, m_nMargin = 0, m_nRows = 0;
  QLineEdit* m_pColumns = nullptr;
  QLineEdit* m_pRows = nullptr;
  QLineEdit* m_pMargin = nullptr;
  bool m_bLoading = false;
};

}  // namespace tw4800::props
