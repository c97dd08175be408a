/*
 * Lets the user pick the serial port of the remote control and saves the choice in the settings.
 * The constructor builds the controls and then fills the list with the ports that can be opened at
 * that moment; accept stores the number of the selected one. That number travels as item data, so
 * the visible text is never parsed.
 */
#include "dialogs/DlgConnection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Registry.h"
#include "core/TraceLog.h"
#include "device/ConnectionPorts.h"

using tw4800::editor::Registry;
namespace setting = tw4800::editor::setting;

CDlgConnection::CDlgConnection(QWidget* parent, std::function<bool(int)> opens) : QDialog(parent) {
  setWindowTitle("Connection");
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(
      "To connect your remote control to your computer, you have to plug the serial cable into "
      "the remote control and in a serial port (COM) of your computer.",
      this);
  intro->setWordWrap(true);
  auto* check = new QLabel(
      "Check the number of this serial port.\nSelect the serial port you are using to connect "
      "your computer to the remote control.",
      this);
  check->setWordWrap(true);
  layout->addWidget(intro);
  layout->addSpacing(8);
  layout->addWidget(check);
  layout->addSpacing(8);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Connect using:", this));
  m_pPorts = new QComboBox(this);
  m_pPorts->setMinimumWidth(140);
  row->addWidget(m_pPorts, 1);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgConnection::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgConnection::reject);
  layout->addWidget(buttons);
  setFixedWidth(380);
  OnInitDialog(opens);
}

CDlgConnection::~CDlgConnection() = default;

void CDlgConnection::OnInitDialog(const std::function<bool(int)>& opens) {
  tw4800::editor::Trace("CDlgConnection::OnInitDialog", 40);
  // A caller can supply its own test of whether a port opens; an empty function selects the
  // overload without one.
  const std::vector<int> ports =
      opens ? tw4800::device::OpenablePorts(opens) : tw4800::device::OpenablePorts();
  if (ports.empty()) {
    m_pPorts->addItem("No ports found", 0);
    // A combo box selects the first item added to it, so the selection is cleared afterwards.
    // While the index stays at -1, accept closes without saving.
    m_pPorts->setCurrentIndex(-1);
    return;
  }
  // The ports come in ascending order, which is the list's sorted order for COM1 to COM5.
  for (int port : ports) m_pPorts->addItem(QString::fromStdString(tw4800::device::PortEntryText(port)), port);
  // The entries were added in the order of the vector, so an index into it is also an index into
  // the list.
  m_pPorts->setCurrentIndex(
      tw4800::device::PreselectedEntry(ports, Registry().GetRegistryValue(setting::kConnection)));
}

void CDlgConnection::accept() {
  tw4800::editor::Trace("CDlgConnection::OnOK", 40);
  if (m_pPorts->currentIndex() >= 0)
    Registry().SaveRegistryValue(setting::kConnection, m_pPorts->currentData().toUInt());
  QDialog::accept();
}
