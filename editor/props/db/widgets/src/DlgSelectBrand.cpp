/*
 * Lets the user pick a device type, brand and code set from the IR-code database and gives the
 * three ids back in the dialog's own members. OnInitDialog opens the shared connection and seeds
 * the cascade with those members, so the document and ids must be set before it runs. Selection
 * changes touch only the cascade; OnOK alone copies its result back. The connection is closed by
 * OnOK, OnCancel or, when neither ran, the destructor.
 */
#include "dbui/DlgSelectBrand.h"

#include <QDialogButtonBox>

#include "DbUiTrace.h"
#include "db/Database.h"
#include "model/DocBase.h"
#include "tw4800/ui.h"

using tw4800::db::Connections;
using tw4800::editor::Trace;

CDlgSelectBrand::CDlgSelectBrand(QWidget* parent)
    : QDialog(parent), m_lists(this, "CDlgSelectBrand") {
  Trace("CDlgSelectBrand::CDlgSelectBrand");
  setWindowTitle(QStringLiteral("Device Settings"));
  QVBoxLayout* layout = m_lists.LayOut(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

CDlgSelectBrand::~CDlgSelectBrand() {
  // After OnOK or OnCancel the connection is already closed; closing again here could end one that
  // another user of the shared connection has opened since.
  if (!m_bEnded && m_pDocument) Connections().CloseDatabase();
}

void CDlgSelectBrand::OnInitDialog() {
  Trace("CDlgSelectBrand::OnInitDialog");
  if (!m_pDocument) return;
  if (!Connections().OpenDatabase(m_pDocument->GetDSN())) return;
  m_lists.m_cascade.m_nDeviceId = m_nDeviceId;
  m_lists.m_cascade.m_nBrandId = m_nBrandId;
  m_lists.m_cascade.m_nCodeSetId = m_nCodeSetId;
  const bool known = m_lists.m_cascade.Start(false);
  // A device id of -1 means that none was given, so showing the first entries needs no explanation
  // then.
  if (!known && m_nDeviceId != -1) {
    m_lists.SetNote(QStringLiteral("The IR-code database does not know the ids of this device; "
                                   "the first entries are shown."));
  } else {
    m_lists.ShowProblem();
  }
}

void CDlgSelectBrand::OnSelchangeDevice() {
  Trace("CDlgSelectBrand::OnSelchangeDevice");
  m_lists.m_cascade.DeviceChanged(false);
  m_lists.ShowProblem();
}

void CDlgSelectBrand::OnSelchangeBrand() {
  Trace("CDlgSelectBrand::OnSelchangeBrand");
  m_lists.m_cascade.BrandChanged(false);
  m_lists.ShowProblem();
}

void CDlgSelectBrand::OnOK() {
  Trace("CDlgSelectBrand::OnOK");
  if (m_lists.m_cascade.FillIDs(false)) {
    m_nDeviceId = m_lists.m_cascade.m_nDeviceId;
    m_nBrandId = m_lists.m_cascade.m_nBrandId;
    m_nCodeSetId = m_lists.m_cascade.m_nCodeSetId;
  } else {
    // The dialog still ends as accepted, so a caller has to check for -1 even after OK.
    m_nDeviceId = m_nBrandId = m_nCodeSetId = -1;
    // Must come before CloseDatabase, after which GetDatabase gives null and the message would be
    // skipped.
    if (Connections().GetDatabase()) {
      tw4800::ui::messageBox(("The choice has no IR-code ids: " + m_lists.m_cascade.LastProblem()).toStdString() +
                                 "\nThe device gets none.",
                             "Device Settings", tw4800::ui::Buttons::Ok, tw4800::ui::Icon::Information);
    }
  }
  Connections().CloseDatabase();
  m_bEnded = true;
  done(QDialog::Accepted);
}

void CDlgSelectBrand::OnCancel() {
  Trace("CDlgSelectBrand::OnCancel");
  Connections().CloseDatabase();
  m_bEnded = true;
  done(QDialog::Rejected);
}

int CDlgSelectBrand::DoModal() {
  Trace("CDlgSelectBrand::DoModal");
  m_bEnded = false;
  OnInitDialog();
  return exec() == QDialog::Accepted ? 1 : 2;
}
