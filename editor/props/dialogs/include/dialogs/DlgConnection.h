// The connection dialog: the COM ports (COM1 to COM5) that open at this moment, with the
// stored "Connection" preselected; OK stores the chosen port, Cancel nothing.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;

class CDlgConnection : public QDialog {
  Q_OBJECT

 public:
  // `opens` tells whether a port opens now (the command link's serial port unless given).
  explicit CDlgConnection(QWidget* parent = nullptr, std::function<bool(int port)> opens = {});
  ~CDlgConnection() override;

  QComboBox* PortList() const { return m_pPorts; }
  void accept() override;  // OnOK

 private:
  void OnInitDialog(const std::function<bool(int)>& opens);
  QComboBox* m_pPorts = nullptr;
};
