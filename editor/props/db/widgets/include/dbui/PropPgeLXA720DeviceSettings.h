// The "Settings" page of a device folder: the device type, brand and code set of the IR-code
// database that the folder controls. A choice of the user is written into the folder at once
// and marks the document modified. Showing the page changes nothing: ids that the database
// does not know stay in the folder as they are, and the page says so.
#pragma once

#include <QWidget>

#include <string>

#include "dbui/CascadeControls.h"

class CDocBase;
class CFolderDevice;

// What the page needs of its properties sheet: the current document and device folder.
class IDeviceSettingsOwner {
 public:
  virtual ~IDeviceSettingsOwner() = default;
  virtual CDocBase* GetDocument() const = 0;
  virtual CFolderDevice* GetFolderDevice() const = 0;
};

class CPropPgeLXA720DeviceSettings : public QWidget {
  Q_OBJECT
 public:
  explicit CPropPgeLXA720DeviceSettings(QWidget* parent = nullptr);
  ~CPropPgeLXA720DeviceSettings() override;

  static constexpr const char* kCaption = "Settings";

  void SetDlgOwner(IDeviceSettingsOwner* owner) { m_pDlgOwner = owner; }
  void UpdatePage();
  bool OnSetActive();
  // Writes the chosen ids into the current device folder (no change when they have none).
  bool SetDevice();
  void OnSelchangeDevice();
  void OnSelchangeBrand();
  void OnSelchangeCodeset();

  QComboBox* Devices() const { return m_lists.m_pDevices; }
  QComboBox* Brands() const { return m_lists.m_pBrands; }
  QComboBox* CodeSets() const { return m_lists.m_pCodeSets; }
  QString Note() const { return m_lists.Note(); }

 private:
  void Changed(bool loaded);

  IDeviceSettingsOwner* m_pDlgOwner = nullptr;
  std::string m_strDSN;
  CCascadeControls m_lists;
};
