/*
 * Runs the choice of an IR function from opening the database to handing back ids. OnInitDialog
 * opens the shared connection, passes the dialog's external ids to the cascade and fills the
 * lists; the selection handlers reload the lists below the one that changed. OnOK translates the
 * selection back into the dialog's members and, like OnCancel, closes the connection. m_bOpened
 * records whether this dialog still has a connection to close.
 */
#include "dbui/DlgAddIRCode.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "DbUiTrace.h"
#include "db/Database.h"
#include "model/DocBase.h"

using tw4800::db::Connections;
using tw4800::editor::Trace;

CDlgAddIRCode::CDlgAddIRCode(QWidget* parent)
    : QDialog(parent), m_pFunctions(new QListWidget(this)), m_lists(this, "CDlgAddIRCode", m_pFunctions) {
  Trace("CDlgAddIRCode::CDlgAddIRCode");
  setWindowTitle(QStringLiteral("Add IR Code"));
  m_lists.m_pDevices->setObjectName("1055");
  m_lists.m_pBrands->setObjectName("1056");
  m_lists.m_pCodeSets->setObjectName("1057");
  m_pFunctions->setObjectName("1058");
  QVBoxLayout* layout = m_lists.LayOut(this);
  // LayOut leaves the form at index 0 and the note at 1. Inserting the label at 1 and the list at
  // 2 pushes the note down to 3, under the functions.
  layout->insertWidget(1, new QLabel(QStringLiteral("Functions:"), this));
  layout->insertWidget(2, m_pFunctions, 1);
  m_pFunctions->setMinimumHeight(160);
  m_pFunctions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

// Covers a dialog destroyed without OK or Cancel; both of those clear the flag, so the connection
// is not closed twice.
CDlgAddIRCode::~CDlgAddIRCode() {
  if (m_bOpened) Connections().CloseDatabase();
}

void CDlgAddIRCode::OnInitDialog() {
  Trace("CDlgAddIRCode::OnInitDialog");
  if (m_pDocument && Connections().OpenDatabase(m_pDocument->GetDSN())) {
    m_bOpened = true;
    m_lists.m_cascade.m_nDeviceId = m_nDeviceId;
    m_lists.m_cascade.m_nBrandId = m_nBrandId;
    m_lists.m_cascade.m_nCodeSetId = m_nCodeSetId;
    m_lists.m_cascade.m_nFunctionId = m_nFunctionId;
    // A button without a function still finds its device's code set.
    bool found = m_lists.m_cascade.FillInternalIDs(true);
    // The second try is made only when the device cannot be changed, because the user could not
    // correct a wrong device by hand.
    if (!found && m_bSelectDevice == 0) found = m_lists.m_cascade.FillInternalIDs(false);
    // Ids that were not translated are still external, and LoadAndSelect could take them for
    // internal ids of other rows. With -1 the first entries are selected.
    if (!found) m_lists.m_cascade.m_nDeviceId = m_lists.m_cascade.m_nBrandId = m_lists.m_cascade.m_nCodeSetId = m_lists.m_cascade.m_nFunctionId = -1;
    m_lists.m_cascade.LoadAndSelect(true);
    // A device id of -1 means that nothing was asked for, so there is no unknown device to report.
    if (!found && m_nDeviceId != -1) {
      m_lists.SetNote(QStringLiteral("The IR-code database does not know the ids of this device; "
                                     "the first entries are shown."));
    } else {
      m_lists.ShowProblem();
    }
  }
  const bool selectDevice = m_bSelectDevice == 1;
  for (QComboBox* c : {m_lists.m_pDevices, m_lists.m_pBrands, m_lists.m_pCodeSets}) c->setEnabled(selectDevice);
  m_pFunctions->setEnabled(true);
  m_pFunctions->setFocus();
}

void CDlgAddIRCode::OnSelchangeDevice() {
  Trace("CDlgAddIRCode::OnSelchangeDevice");
  m_lists.m_cascade.DeviceChanged(true);
  m_lists.ShowProblem();
}

void CDlgAddIRCode::OnSelchangeBrand() {
  Trace("CDlgAddIRCode::OnSelchangeBrand");
  m_lists.m_cascade.BrandChanged(true);
  m_lists.ShowProblem();
}

void CDlgAddIRCode::OnSelchangeCodeset() {
  Trace("CDlgAddIRCode::OnSelchangeCodeset");
  m_lists.m_cascade.CodeSetChanged();
  m_lists.ShowProblem();
}

void CDlgAddIRCode::OnOK() {
  Trace("CDlgAddIRCode::OnOK");
  // This has to come before the connection is closed, since the translation reads the database.
  if (m_lists.m_cascade.FillIDs(true)) {
    m_nDeviceId = m_lists.m_cascade.m_nDeviceId;
    m_nBrandId = m_lists.m_cascade.m_nBrandId;
    m_nCodeSetId = m_lists.m_cascade.m_nCodeSetId;
    m_nFunctionId = m_lists.m_cascade.m_nFunctionId;
  } else {
    // The dialog still ends with OK here, so the caller has to look for -1 to see that nothing was
    // chosen.
    m_nDeviceId = m_nBrandId = m_nCodeSetId = m_nFunctionId = -1;
  }
  if (m_bOpened) Connections().CloseDatabase();
  m_bOpened = false;
  done(QDialog::Accepted);
}

void CDlgAddIRCode::OnCancel() {
  Trace("CDlgAddIRCode::OnCancel");
  if (m_bOpened) Connections().CloseDatabase();
  // Cleared before the dialog ends, so that the destructor does not close a connection that
  // someone else has opened since.
  m_bOpened = false;
  done(QDialog::Rejected);
}
