// "Add IR Code": choose a function of the IR-code database for an IR-code action. In: the
// document (whose connect string opens the database), the external ids of the device folder's
// device type, brand and code set and of the function to preselect (-1 for none), and whether the
// device type, brand and code set may be changed. Out on OK: the external ids of the choice, or
// -1 in all four when it has none. The dialog only selects; the IR-code connection is closed
// when it ends.
#pragma once

#include <QDialog>

#include "dbui/CascadeControls.h"

class CDocBase;

class CDlgAddIRCode : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgAddIRCode(QWidget* parent = nullptr);
  ~CDlgAddIRCode() override;

  CDocBase* m_pDocument = nullptr;
  int m_nDeviceId = -1;
  int m_nBrandId = -1;
  int m_nCodeSetId = -1;
  int m_nFunctionId = -1;
  unsigned char m_bSelectDevice = 0;  // 1: device type, brand and code set can be changed

  // Opens the database and fills the lists from the ids; runs once before the dialog shows.
  void OnInitDialog();
  void OnSelchangeDevice();
  void OnSelchangeBrand();
  void OnSelchangeCodeset();
  void OnOK();
  void OnCancel();

  QComboBox* Devices() const { return m_lists.m_pDevices; }
  QComboBox* Brands() const { return m_lists.m_pBrands; }
  QComboBox* CodeSets() const { return m_lists.m_pCodeSets; }
  QListWidget* Functions() const { return m_pFunctions; }
  // What the note under the lists says (empty when it is hidden).
  QString Note() const { return m_lists.Note(); }

  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }

 private:
  QListWidget* m_pFunctions;
  CCascadeControls m_lists;
  bool m_bOpened = false;
};
