// "Device Settings": choose a device type, brand and code set of the IR-code database. In:
// the document (whose connect string opens the database) and three external ids (-1 for
// none); out on OK: the chosen external ids, or -1 in all three when the choice has none.
// The IR-code connection is closed when the dialog ends.
#pragma once

#include <QDialog>

#include "dbui/CascadeControls.h"

class CDocBase;

class CDlgSelectBrand : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgSelectBrand(QWidget* parent = nullptr);
  ~CDlgSelectBrand() override;

  CDocBase* m_pDocument = nullptr;
  int m_nDeviceId = -1;
  int m_nBrandId = -1;
  int m_nCodeSetId = -1;

  int DoModal();  // 1 (OK) or 2 (Cancel)
  void OnInitDialog();
  void OnSelchangeDevice();
  void OnSelchangeBrand();
  void OnSelchangeCodeset() {}
  void OnOK();
  void OnCancel();

  QComboBox* Devices() const { return m_lists.m_pDevices; }
  QComboBox* Brands() const { return m_lists.m_pBrands; }
  QComboBox* CodeSets() const { return m_lists.m_pCodeSets; }

  void reject() override { OnCancel(); }

 private:
  CCascadeControls m_lists;
  bool m_bEnded = false;
};
