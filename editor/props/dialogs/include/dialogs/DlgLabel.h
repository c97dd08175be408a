// The modal "Label" dialog with the device-font keyboard, for the labels of the hard keys. The
// caller sets m_strLabel, runs it and reads m_strLabel after OK; it changes no model object.
#pragma once

#include <QtWidgets/QDialog>

#include <string>

class QLineEdit;

namespace tw4800::props {

class CDeviceKeyboard;

class CDlgLabel : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgLabel(QWidget* parent = nullptr);

  void accept() override;

  QLineEdit* LabelEdit() const { return m_pEdit; }
  CDeviceKeyboard* Keyboard() const { return m_pKeyboard; }

  std::string m_strLabel;
  int m_nMode = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* m_pEdit = nullptr;
  CDeviceKeyboard* m_pKeyboard = nullptr;
};

}  // namespace tw4800::props
