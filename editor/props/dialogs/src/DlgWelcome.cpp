/*
 * The start-up dialog offers a new configuration or an existing file, and hands back a choice
 * number or a path. The constructor fills one list with the edition and the other with a file
 * prompt entry and the recent files. Clicking in a list moves the radio button to it, and accept()
 * reads only the list whose radio button is checked. The caller gets the result from m_nChoice and
 * m_strFile after an accepted end.
 */
#include "dialogs/DlgWelcome.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "core/Registry.h"
#include "core/TraceLog.h"

using tw4800::editor::Trace;
namespace setting = tw4800::editor::setting;

namespace tw4800::props {

namespace {
// Serves both as the row's text and as the mark by which accept() recognises that row, so both
// uses must share this constant.
constexpr char kMoreFiles[] = "More Files...";

QListWidget* List(QWidget* parent, const char* id) {
  auto* list = new QListWidget(parent);
  list->setObjectName(id);
  list->setIconSize(QSize(16, 16));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setMinimumWidth(300);
  return list;
}

QLabel* GroupIcon(QWidget* parent, QStyle::StandardPixmap which) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  return icon;
}
}  // namespace

CDlgWelcome::CDlgWelcome(RecentFiles recent, QWidget* parent) : QDialog(parent) {
  Trace("CDlgWelcome::OnInitDialog", 40);
  setWindowTitle(tr("Welcome"));
  const QIcon more = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
  const QIcon edition = style()->standardIcon(QStyle::SP_ComputerIcon);

  m_pCreateRadio = new QRadioButton(tr("Create a new configuration file:"), this);
  m_pCreateRadio->setObjectName("1012");
  m_pOpenRadio = new QRadioButton(tr("Open an existing configuration file:"), this);
  m_pOpenRadio->setObjectName("1013");
  m_pCreate = List(this, "1015");
  m_pCreate->setMaximumHeight(60);
  m_pCreate->addItem(new QListWidgetItem(edition, "TW4800"));
  m_pOpen = List(this, "1016");
  m_pOpen->addItem(new QListWidgetItem(more, kMoreFiles));
  // The range includes kLastRecent. Without a callback the loop does not run, and an empty path
  // marks a slot that gets no row, so the list may hold just the prompt entry.
  for (unsigned id = kFirstRecent; recent && id <= kLastRecent; ++id) {
    const std::string path = recent(id);
    if (!path.empty()) m_pOpen->addItem(new QListWidgetItem(file, QString::fromStdString(path)));
  }
  m_pShowAgain = new QCheckBox(tr("Show this dialog at start-up of the application."), this);
  m_pShowAgain->setObjectName("1014");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDlgWelcome::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CDlgWelcome::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(GroupIcon(this, QStyle::SP_FileDialogNewFolder), 0, 0, 2, 1);
  grid->addWidget(m_pCreateRadio, 0, 1);
  grid->addWidget(m_pCreate, 1, 1);
  grid->addWidget(GroupIcon(this, QStyle::SP_DialogOpenButton), 2, 0, 2, 1);
  grid->addWidget(m_pOpenRadio, 2, 1);
  grid->addWidget(m_pOpen, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(m_pShowAgain);
  layout->addWidget(buttons);

  // Pressing a row already moves the radio button, so the checked button and the row the user sees
  // as chosen belong to the same list when OK is clicked.
  connect(m_pCreate, &QListWidget::itemClicked, this, [this] { OnClickCreate(); });
  connect(m_pOpen, &QListWidget::itemClicked, this, [this] { OnClickOpen(); });
  connect(m_pCreate, &QListWidget::itemPressed, this, [this] { OnClickCreate(); });
  connect(m_pOpen, &QListWidget::itemPressed, this, [this] { OnClickOpen(); });
  // A double click acts as OK; the click before it has set the radio choice.
  connect(m_pCreate, &QListWidget::itemDoubleClicked, this, [this] { OnClickCreate(); accept(); });
  connect(m_pOpen, &QListWidget::itemDoubleClicked, this, [this] { OnClickOpen(); accept(); });

  // The defaults make Enter or OK create a new TW4800 configuration without any further click.
  m_pCreateRadio->setChecked(true);
  m_pShowAgain->setChecked(true);
  m_pCreate->setCurrentRow(0);
  m_pCreate->setFocus();

  // The prompt is kept in a member, so it can be replaced without touching accept(). A replacement
  // must return an empty string for a cancelled prompt.
  m_openPrompt = [](QWidget* owner) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("ZCF");
    dialog.setNameFilters({tr("TW4800 Configuration Files (*.zcf)"), tr("All Files (*.*)")});
    // The list of files is tested before first() is called, which must not be used on an empty
    // list.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
  };
}

void CDlgWelcome::OnClickCreate() { m_pCreateRadio->setChecked(true); }
void CDlgWelcome::OnClickOpen() { m_pOpenRadio->setChecked(true); }

// Works on local copies and sets the members last. The early return for a cancelled prompt thus
// leaves -1 and an empty path, not the result of an earlier OK.
void CDlgWelcome::accept() {
  Trace("CDlgWelcome::OnOK", 40);
  m_nChoice = -1;
  m_strFile.clear();
  std::string file;
  int choice = -1;
  // A row still selected in the other list has no effect, as only the radio buttons decide.
  if (m_pCreateRadio->isChecked()) {
    const auto selected = m_pCreate->selectedItems();
    // Without a selected row the dialog still ends as accepted, with choice -1 and an empty path,
    // so the caller must be ready for that pair.
    if (!selected.isEmpty()) {
      const QString text = selected.first()->text();
      if (text == "TaveloZEM") choice = 0;
      else if (text == "TW4800") choice = 1;
    }
  } else if (m_pOpenRadio->isChecked()) {
    const auto selected = m_pOpen->selectedItems();
    if (!selected.isEmpty()) {
      QString text = selected.first()->text();
      // For a recent file the row's text is the path itself; the prompt entry is swapped for the
      // path the user picks.
      if (text == kMoreFiles) {
        text = m_openPrompt ? m_openPrompt(this) : QString();
        if (text.isEmpty()) return;  // the file dialog was cancelled: stay open
      }
      file = text.toStdString();
    }
  }
  // Stored once the dialog really ends, so a cancelled file dialog changes nothing.
  tw4800::editor::Registry().SaveRegistryValue(setting::kWelcome, m_pShowAgain->isChecked() ? 1 : 0);
  m_nChoice = choice;
  m_strFile = file;
  QDialog::accept();
}

}  // namespace tw4800::props
