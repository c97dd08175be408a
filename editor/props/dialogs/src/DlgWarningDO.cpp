/*
 * Warns that edits in Device Overview pages are lost, and lets the user turn the warning off.
 * ShowIfWanted() is the entry that respects the setting: it reads the registry, and only then
 * builds and runs the dialog. OK writes the check box back, which decides whether the next call
 * shows anything.
 */
#include "dialogs/DlgWarningDO.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "core/Registry.h"
#include "core/TraceLog.h"

using tw4800::editor::Trace;
namespace setting = tw4800::editor::setting;

namespace tw4800::props {

CDlgWarningDO::CDlgWarningDO(QWidget* parent) : QDialog(parent) {
  Trace("CDlgWarningDO::OnInitDialog", 40);
  setWindowTitle(tr("Warning"));
  auto* picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  picture->setAlignment(Qt::AlignTop);
  auto* text = new QLabel(tr("Changes you make in the Device Overview pages will not be saved. TW4800 Setup "
                             "automatically generates the Device Overview pages every time you save the "
                             "configuration file."), this);
  text->setWordWrap(true);
  text->setMinimumWidth(320);
  m_pShowAgain = new QCheckBox(tr("Show this warning every time you open a Device Overview."), this);
  m_pShowAgain->setObjectName("1025");
  // Starts checked, so a plain OK keeps the warning on.
  m_pShowAgain->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgWarningDO::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_pShowAgain);
  layout->addWidget(buttons);
}

void CDlgWarningDO::accept() {
  Trace("CDlgWarningDO::OnOK", 40);
  // The choice is stored on OK only; a dialog that is dismissed in another way does not pass
  // through here.
  tw4800::editor::Registry().SaveRegistryValue(setting::kWarningDO, m_pShowAgain->isChecked() ? 1 : 0);
  QDialog::accept();
}

// Returns whether the warning was shown, not how it was closed. exec() blocks, so the caller goes
// on only after the user has answered.
bool CDlgWarningDO::ShowIfWanted(QWidget* parent) {
  if (!tw4800::editor::Registry().IsOn(setting::kWarningDO)) return false;
  CDlgWarningDO dialog(parent);
  dialog.exec();
  return true;
}

}  // namespace tw4800::props
