#include "dbui/PropPgeLXA720DeviceSettings.h"

#include "CascadeLayout.h"
#include "DbUiTrace.h"
#include "db/Database.h"
#include "model/DocBase.h"
#include "model/Folder.h"

using tw4800::db::Connections;
using tw4800::editor::Trace;

CPropPgeLXA720DeviceSettings::CPropPgeLXA720DeviceSettings(QWidget* parent)
    : QWidget(parent),
      m_pDevices(new QComboBox(this)),
      m_pBrands(new QComboBox(this)),
      m_pCodeSets(new QComboBox(this)),
      m_pNote(new QLabel(this)),
      m_devices(m_pDevices),
      m_brands(m_pBrands),
      m_codeSets(m_pCodeSets),
      m_cascade("CPropPgeLXA720DeviceSettings", &m_devices, &m_brands, &m_codeSets) {
  Trace("CPropPgeLXA720DeviceSettings::CPropPgeLXA720DeviceSettings");
  LayOutCascade(this, m_pDevices, m_pBrands, m_pCodeSets, m_pNote)->addStretch();
}

CPropPgeLXA720DeviceSettings::~CPropPgeLXA720DeviceSettings() {
  Trace("CPropPgeLXA720DeviceSettings::~CPropPgeLXA720DeviceSettings");
  if (m_pDlgOwner && m_pDlgOwner->GetDocument() && !m_strDSN.empty()) Connections().CloseDatabase();
}

QString CPropPgeLXA720DeviceSettings::Note() const {
  return m_pNote->isHidden() ? QString() : m_pNote->text();
}

void CPropPgeLXA720DeviceSettings::SetNote(const QString& text) {
  m_pNote->setText(text);
  m_pNote->setVisible(!text.isEmpty());
}

bool CPropPgeLXA720DeviceSettings::OnSetActive() {
  Trace("CPropPgeLXA720DeviceSettings::OnSetActive");
  UpdatePage();
  return true;
}

void CPropPgeLXA720DeviceSettings::UpdatePage() {
  Trace("CPropPgeLXA720DeviceSettings::UpdatePage");
  CDocBase* doc = m_pDlgOwner ? m_pDlgOwner->GetDocument() : nullptr;
  if (!doc) return;
  const std::string dsn = doc->GetDSN();
  if (m_strDSN != dsn || !Connections().GetDatabase()) {
    Connections().CloseDatabase();
    m_strDSN = dsn;
    if (!Connections().OpenDatabase(dsn)) {
      m_devices.ResetContent(), m_brands.ResetContent(), m_codeSets.ResetContent();
      SetNote(QStringLiteral("The IR-code database is not available."));
      return;
    }
  }
  CFolderDevice* folder = m_pDlgOwner->GetFolderDevice();
  if (!folder) return;
  const CExtendedData data = folder->GetExtendedData();
  m_cascade.m_nDeviceId = data.GetDeviceId().GetDeviceId();
  m_cascade.m_nBrandId = data.GetBrandId().GetBrandId();
  m_cascade.m_nCodeSetId = data.GetCodeSetId().GetCodeSetId();
  const bool unset = !data.IsValid();
  // Only a choice of the user writes ids into the folder; showing them never does.
  if (m_cascade.Start(false)) {
    SetNote(m_cascade.LastProblem());
  } else if (unset) {
    SetNote(QStringLiteral("This device has no IR-code ids yet: choose its type, brand and code set."));
  } else {
    SetNote(QStringLiteral("The IR-code database does not know this device's ids (%1, %2, %3); "
                           "they stay until another choice is made.")
                .arg(data.GetDeviceId().GetDeviceId())
                .arg(data.GetBrandId().GetBrandId())
                .arg(data.GetCodeSetId().GetCodeSetId()));
  }
}

bool CPropPgeLXA720DeviceSettings::SetDevice() {
  Trace("CPropPgeLXA720DeviceSettings::SetDevice");
  CFolderDevice* folder = m_pDlgOwner ? m_pDlgOwner->GetFolderDevice() : nullptr;
  if (!folder || !m_cascade.FillIDs(false)) return false;
  CExtendedData data = folder->GetExtendedData();
  CDeviceID device;
  device.SetDeviceId(m_cascade.m_nDeviceId);
  CBrandID brand;
  brand.SetBrandId(m_cascade.m_nBrandId);
  CCodeSetID codeSet;
  codeSet.SetCodeSetId(m_cascade.m_nCodeSetId);
  data.SetDeviceId(device);
  data.SetBrandId(brand);
  data.SetCodeSetId(codeSet);
  folder->SetExtendedData(data);
  return true;
}

void CPropPgeLXA720DeviceSettings::Changed(bool loaded) {
  if (!loaded) {
    SetNote(m_cascade.LastProblem());
    return;
  }
  if (!SetDevice()) {
    SetNote(m_cascade.LastProblem());
    return;
  }
  SetNote({});
  if (CDocBase* doc = m_pDlgOwner->GetDocument()) doc->SetModified(true);
}

void CPropPgeLXA720DeviceSettings::OnSelchangeDevice() {
  Trace("CPropPgeLXA720DeviceSettings::OnSelchangeDevice");
  Changed(m_cascade.DeviceChanged(false));
}

void CPropPgeLXA720DeviceSettings::OnSelchangeBrand() {
  Trace("CPropPgeLXA720DeviceSettings::OnSelchangeBrand");
  Changed(m_cascade.BrandChanged(false));
}

void CPropPgeLXA720DeviceSettings::OnSelchangeCodeset() {
  Trace("CPropPgeLXA720DeviceSettings::OnSelchangeCodeset");
  Changed(true);
}
