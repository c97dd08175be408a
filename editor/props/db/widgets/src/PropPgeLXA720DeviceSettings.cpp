/*
 * Shows a device folder's type, brand and code set in dependent lists and writes each complete
 * choice straight into the folder. UpdatePage opens the shared connection for the document's DSN
 * and positions the lists by the folder's ids. The selection handlers reload the dependent lists
 * and end in Changed, which stores the ids through SetDevice and then marks the document.
 */
#include "dbui/PropPgeLXA720DeviceSettings.h"

#include "DbUiTrace.h"
#include "db/Database.h"
#include "model/DocBase.h"
#include "model/Folder.h"

using tw4800::db::Connections;
using tw4800::editor::Trace;

CPropPgeLXA720DeviceSettings::CPropPgeLXA720DeviceSettings(QWidget* parent)
    : QWidget(parent), m_lists(this, "CPropPgeLXA720DeviceSettings") {
  Trace("CPropPgeLXA720DeviceSettings::CPropPgeLXA720DeviceSettings");
  m_lists.LayOut(this)->addStretch();
}

CPropPgeLXA720DeviceSettings::~CPropPgeLXA720DeviceSettings() {
  Trace("CPropPgeLXA720DeviceSettings::~CPropPgeLXA720DeviceSettings");
  // The owner is called here, so it must outlive the page. m_strDSN gets its text in UpdatePage,
  // so a page that was never shown leaves the shared connection alone.
  if (m_pDlgOwner && m_pDlgOwner->GetDocument() && !m_strDSN.empty()) Connections().CloseDatabase();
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
  // The connection is shared, so it may have been closed elsewhere although the DSN is the same;
  // both conditions are needed.
  if (m_strDSN != dsn || !Connections().GetDatabase()) {
    Connections().CloseDatabase();
    // Stored even if the open fails: the null database then makes the next UpdatePage try again.
    m_strDSN = dsn;
    if (!Connections().OpenDatabase(dsn)) {
      m_lists.ResetLists();
      m_lists.SetNote(QStringLiteral("The IR-code database is not available."));
      return;
    }
  }
  CFolderDevice* folder = m_pDlgOwner->GetFolderDevice();
  if (!folder) return;
  const CExtendedData data = folder->GetExtendedData();
  m_lists.m_cascade.m_nDeviceId = data.GetDeviceId().GetDeviceId();
  m_lists.m_cascade.m_nBrandId = data.GetBrandId().GetBrandId();
  m_lists.m_cascade.m_nCodeSetId = data.GetCodeSetId().GetCodeSetId();
  const bool unset = !data.IsValid();
  // Only a choice of the user writes ids into the folder; showing them never does.
  if (m_lists.m_cascade.Start(false)) {
    m_lists.SetNote(m_lists.m_cascade.LastProblem());
  } else if (unset) {
    m_lists.SetNote(QStringLiteral("This device has no IR-code ids yet: choose its type, brand and code set."));
  } else {
    // With the ids 99, 98, 97, for example, the lists stand at their first entries while the
    // folder keeps 99, 98, 97; the note explains the difference.
    m_lists.SetNote(QStringLiteral("The IR-code database does not know this device's ids (%1, %2, %3); "
                           "they stay until another choice is made.")
                .arg(data.GetDeviceId().GetDeviceId())
                .arg(data.GetBrandId().GetBrandId())
                .arg(data.GetCodeSetId().GetCodeSetId()));
  }
}

bool CPropPgeLXA720DeviceSettings::SetDevice() {
  Trace("CPropPgeLXA720DeviceSettings::SetDevice");
  CFolderDevice* folder = m_pDlgOwner ? m_pDlgOwner->GetFolderDevice() : nullptr;
  // All or nothing: without a complete choice the folder keeps its former three ids.
  if (!folder || !m_lists.m_cascade.FillIDs(false)) return false;
  // Works on the folder's present data and puts it back whole, so that whatever else it carries
  // survives the change of ids.
  CExtendedData data = folder->GetExtendedData();
  CDeviceID device;
  device.SetDeviceId(m_lists.m_cascade.m_nDeviceId);
  CBrandID brand;
  brand.SetBrandId(m_lists.m_cascade.m_nBrandId);
  CCodeSetID codeSet;
  codeSet.SetCodeSetId(m_lists.m_cascade.m_nCodeSetId);
  data.SetDeviceId(device);
  data.SetBrandId(brand);
  data.SetCodeSetId(codeSet);
  folder->SetExtendedData(data);
  return true;
}

// `loaded` is the cascade's result for the lists after the changed one. If it is false, as for a
// device type without brands, the ids in the folder and the document's modified state stay as they
// were.
void CPropPgeLXA720DeviceSettings::Changed(bool loaded) {
  if (!loaded) {
    m_lists.SetNote(m_lists.m_cascade.LastProblem());
    return;
  }
  if (!SetDevice()) {
    m_lists.SetNote(m_lists.m_cascade.LastProblem());
    return;
  }
  m_lists.SetNote({});
  // No null check of the owner is needed, because SetDevice succeeds only with an owner and a
  // folder.
  if (CDocBase* doc = m_pDlgOwner->GetDocument()) doc->SetModified(true);
}

void CPropPgeLXA720DeviceSettings::OnSelchangeDevice() {
  Trace("CPropPgeLXA720DeviceSettings::OnSelchangeDevice");
  Changed(m_lists.m_cascade.DeviceChanged(false));
}

void CPropPgeLXA720DeviceSettings::OnSelchangeBrand() {
  Trace("CPropPgeLXA720DeviceSettings::OnSelchangeBrand");
  Changed(m_lists.m_cascade.BrandChanged(false));
}

void CPropPgeLXA720DeviceSettings::OnSelchangeCodeset() {
  Trace("CPropPgeLXA720DeviceSettings::OnSelchangeCodeset");
  // No list depends on the code set, so there is nothing to reload and the choice can be stored at
  // once.
  Changed(true);
}
