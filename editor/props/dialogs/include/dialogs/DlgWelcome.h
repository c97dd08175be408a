// The "Welcome" dialog at start-up: a new configuration of the edition or an existing file (the
// recent files or a file dialog), and whether the dialog comes again ("Welcome" setting).
#pragma once

#include <QtWidgets/QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

namespace tw4800::props {

class CDlgWelcome : public QDialog {
  Q_OBJECT
 public:
  // The path of recent-file command id (57616 + n); empty when there is none.
  using RecentFiles = std::function<std::string(unsigned)>;
  // The file-open dialog; empty when the user cancelled it.
  using OpenFilePrompt = std::function<QString(QWidget*)>;

  explicit CDlgWelcome(RecentFiles recent, QWidget* parent = nullptr);
  void SetOpenFilePrompt(OpenFilePrompt prompt) { m_openPrompt = std::move(prompt); }

  // After Accepted: -1 open m_strFile (nothing when empty), 0 a new LXA720 configuration, 1 a
  // new TW4800 configuration.
  int m_nChoice = -1;
  std::string m_strFile;

  QListWidget* CreateList() const { return m_pCreate; }
  QListWidget* OpenList() const { return m_pOpen; }
  QRadioButton* CreateRadio() const { return m_pCreateRadio; }
  QRadioButton* OpenRadio() const { return m_pOpenRadio; }
  QCheckBox* ShowAgainBox() const { return m_pShowAgain; }

  static constexpr unsigned kFirstRecent = 57616;
  static constexpr unsigned kLastRecent = 57620;

 public slots:
  void accept() override;  // OnOK

 private:
  void OnClickCreate();
  void OnClickOpen();

  QRadioButton* m_pCreateRadio = nullptr;
  QRadioButton* m_pOpenRadio = nullptr;
  QListWidget* m_pCreate = nullptr;
  QListWidget* m_pOpen = nullptr;
  QCheckBox* m_pShowAgain = nullptr;
  OpenFilePrompt m_openPrompt;
};

}  // namespace tw4800::props
