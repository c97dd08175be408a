// Asks for one line of text (the name of a new category). OK is enabled only for 1 to 254
// characters that do not begin with a space.
#pragma once

#include <QDialog>

class CEditNameFilter;
class QLabel;
class QPushButton;

class CDlgInputString : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgInputString(QWidget* parent = nullptr);

  void SetLabel(const QString& text);
  void SetDlgHeader(const QString& text);
  QString GetInputString() const { return m_strInput; }

  // Runs the dialog modally: 1 (OK) or 2 (Cancel).
  int DoModal();
  // The initial state: title, OK state, length limit, text selected, focus in the edit box.
  void OnInitDialog();
  void OnChangeEditInput();

  CEditNameFilter* Edit() const { return m_pEdit; }
  QPushButton* OkButton() const { return m_pOk; }

  static constexpr int kLimit = 255;

 private:
  CEditNameFilter* m_pEdit;
  QLabel* m_pLabel;
  QPushButton* m_pOk;
  QString m_strInput;
  QString m_strHeader = QStringLiteral("Enter new value");
};
