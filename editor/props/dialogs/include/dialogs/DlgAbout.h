// "About TW4800 Setup" with the texts of the program's version block, and the credits window
// ("Thanx to:") behind its hidden "Developers" button.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace tw4800::props {

// A single line of text that scrolls to the left by itself.
class CScrollingText : public QWidget {
  Q_OBJECT
 public:
  explicit CScrollingText(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString Text() const { return m_text; }
  void StartScrolling(int intervalMs);
  void StopScrolling();
  bool IsScrolling() const;
  int Offset() const { return m_offset; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  int m_offset = 0;
  QTimer* m_pTimer = nullptr;
};

class CDlgDevelopers : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgDevelopers(QWidget* parent = nullptr);
  CScrollingText* TextArea() const { return m_pText; }

 private:
  CScrollingText* m_pText = nullptr;
};

class CDlgAbout : public QDialog {
  Q_OBJECT
 public:
  // The "Developers" button shows when Shift is held as the box opens (or when asked here).
  explicit CDlgAbout(QWidget* parent = nullptr, bool showDevelopers = false);

  QString ProductName() const;
  QString Version() const;
  QString SpecialBuild() const;
  QString BuildDate() const;
  QString LegalNotice() const;
  QString Comments() const;
  QPushButton* DevelopersButton() const { return m_pDevelopers; }

  void OnEgg();

 private:
  QLabel* m_pName = nullptr;
  QLabel* m_pVersion = nullptr;
  QLabel* m_pSpecial = nullptr;
  QLabel* m_pBuild = nullptr;
  QLabel* m_pLegal = nullptr;
  QLabel* m_pComments = nullptr;
  QPushButton* m_pDevelopers = nullptr;
};

}  // namespace tw4800::props
