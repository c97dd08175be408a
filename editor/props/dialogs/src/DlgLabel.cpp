/*
 * A dialog edits one label in the device font, typed on the computer's keys or on the on-screen
 * device keyboard. The label is held as bytes and converted to text when shown and back to bytes
 * on OK, so Cancel leaves it untouched.
 */
#include "dialogs/DlgLabel.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/TraceLog.h"
#include "dialogs/DeviceKeyboard.h"
#include "editing/DeviceFontText.h"

namespace tw4800::props {

CDlgLabel::CDlgLabel(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Label"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Label:"), this));
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName("1077");
  m_pEdit->setFont(tw4800::editing::DeviceFont());
  row->addWidget(m_pEdit, 1);
  layout->addLayout(row);
  m_pKeyboard = new CDeviceKeyboard(this);
  m_pKeyboard->SetTarget(m_pEdit);
  // The mode is followed as it changes, not on OK, so it also survives a Cancel and is set again
  // at the next show.
  connect(m_pKeyboard, &CDeviceKeyboard::modeChanged, this, [this](int mode) { m_nMode = mode; });
  layout->addWidget(m_pKeyboard);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgLabel::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgLabel::reject);
  layout->addWidget(buttons);
}

void CDlgLabel::showEvent(QShowEvent* event) {
  tw4800::editor::Trace("CDlgLabel::OnInitDialog", 40);
  m_pKeyboard->SetMode(m_nMode);
  // Reloading from the member drops text left over from a cancelled edit. With all of it selected,
  // the first key typed replaces the old label.
  m_pEdit->setText(BytesToQString(m_strLabel));
  m_pEdit->selectAll();
  QDialog::showEvent(event);
}

void CDlgLabel::accept() {
  tw4800::editor::Trace("CDlgLabel::OnOK", 10);
  // The bytes are stored before the base accept() ends the dialog, so the caller can read them
  // right away.
  m_strLabel = QStringToBytes(m_pEdit->text());
  QDialog::accept();
}

}  // namespace tw4800::props
