/*
 * A tool window edits the grid's columns and rows and the border margin, and applies each valid
 * change at once, without an OK button. Showing it loads the values from the registry into the
 * members and then into the fields. An edit runs the other way: the field is checked, its member
 * updated, the registry written, and only then is the main frame told by a code. The same callback
 * reports that the user has closed the window, whose position is kept in the registry too.
 */
#include "dialogs/DlgGridBorderSettings.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "core/Registry.h"
#include "core/TraceLog.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;
namespace setting = tw4800::editor::setting;

namespace tw4800::props {

namespace {
QLineEdit* Field(QWidget* parent, const char* id) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(id);
  e->setMaximumWidth(60);
  return e;
}
}  // namespace

CDlgGridBorderSettings::CDlgGridBorderSettings(MainFrameLink toMainFrame, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_toMainFrame(std::move(toMainFrame)) {
  setWindowTitle(tr("Grid & Border settings"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGroupBox(tr("Grid"), this);
  auto* gl = new QGridLayout(grid);
  m_pColumns = Field(grid, "1017");
  m_pRows = Field(grid, "1018");
  gl->addWidget(new QLabel(tr("Columns:"), grid), 0, 0);
  gl->addWidget(m_pColumns, 0, 1);
  gl->addWidget(new QLabel(tr("Rows:"), grid), 1, 0);
  gl->addWidget(m_pRows, 1, 1);
  auto* border = new QGroupBox(tr("Border"), this);
  auto* bl = new QGridLayout(border);
  m_pMargin = Field(border, "1083");
  bl->addWidget(new QLabel(tr("Margin:"), border), 0, 0);
  bl->addWidget(m_pMargin, 0, 1);
  bl->addWidget(new QLabel(tr("pixels"), border), 0, 2);
  layout->addWidget(grid);
  layout->addWidget(border);
  // The lambda passes on which field changed, so that only this one is checked and saved.
  for (QLineEdit* e : {m_pColumns, m_pRows, m_pMargin})
    connect(e, &QLineEdit::textChanged, this, [this, e] { OnChange(e); });
}

// The members must be read from the registry before WriteFields() copies them into the fields.
void CDlgGridBorderSettings::showEvent(QShowEvent* event) {
  Trace("CDlgGridBorderSettings::OnInitDialog", 40);
  RestorePosition();
  auto& reg = tw4800::editor::Registry();
  m_nColumns = static_cast<int>(reg.GetRegistryValue(setting::kGridColumns));
  m_nRows = static_cast<int>(reg.GetRegistryValue(setting::kGridRows));
  m_nMargin = static_cast<int>(reg.GetRegistryValue(setting::kBorderMargin));
  WriteFields();
  QWidget::showEvent(event);
}

void CDlgGridBorderSettings::WriteFields() {
  // setText() emits textChanged at once. The flag makes OnChange() ignore that; otherwise loading
  // would write the values back and notify the main frame for each field that changes.
  m_bLoading = true;
  m_pColumns->setText(QString::number(m_nColumns));
  m_pMargin->setText(QString::number(m_nMargin));
  m_pRows->setText(QString::number(m_nRows));
  m_bLoading = false;
}

// Returns true once the field's number is in its member. On bad input it shows the allowed range,
// puts the focus back and leaves the member as it was.
bool CDlgGridBorderSettings::ReadField(QLineEdit* field) {
  struct F {
    QLineEdit* edit;
    int min, max;
    int* member;
  };
  // The limits are inclusive: 1 to 50 for columns and rows, 0 to 40 for the margin.
  const F fields[] = {{m_pColumns, 1, 50, &m_nColumns}, {m_pMargin, 0, 40, &m_nMargin}, {m_pRows, 1, 50, &m_nRows}};
  for (const F& f : fields) {
    // Only the changed field is checked: a field that still holds an invalid value must not
    // keep the others from being stored.
    if (f.edit != field) continue;
    bool ok = false;
    // An emptied field fails here as well, since toInt() clears ok for text that is no number. A 0
    // parses, but is refused for columns because it is below 1.
    const int v = f.edit->text().trimmed().toInt(&ok);
    if (!ok || v < f.min || v > f.max) {
      tw4800::ui::messageBox(tw4800::res::FormatResourceString(
          kStrIntegerRange, std::to_string(f.min) + " and " + std::to_string(f.max)));
      f.edit->setFocus();
      return false;
    }
    *f.member = v;
  }
  return true;
}

// Runs on every keystroke, so typing 12 first stores 1 and then 12.
void CDlgGridBorderSettings::OnChange(QLineEdit* field) {
  Trace("CDlgGridBorderSettings::OnChange", 10);
  if (m_bLoading || !ReadField(field)) return;
  auto& reg = tw4800::editor::Registry();
  int code = 0;
  if (field == m_pColumns) {
    reg.SaveRegistryValue(setting::kGridColumns, static_cast<std::uint32_t>(m_nColumns));
    code = 2;
  } else if (field == m_pRows) {
    reg.SaveRegistryValue(setting::kGridRows, static_cast<std::uint32_t>(m_nRows));
    code = 3;
  } else {
    reg.SaveRegistryValue(setting::kBorderMargin, static_cast<std::uint32_t>(m_nMargin));
    code = 4;
  }
  // Sent after the registry is written, so a receiver that reads the setting there finds the new
  // value. Codes 2, 3 and 4 stand for columns, rows and margin, and 1 is sent by closeEvent().
  if (m_toMainFrame) m_toMainFrame(code);
}

// Code 1 hides the window from outside. hide() raises no close event, so the position is saved
// here and the main frame gets no message back. Other codes are ignored, and the result is 1
// either way.
int CDlgGridBorderSettings::OwnMessageHandler(int code) {
  if (code == 1) {
    SavePosition();
    hide();
  }
  return 1;
}

void CDlgGridBorderSettings::SavePosition() {
  auto& reg = tw4800::editor::Registry();
  // A position left of or above the main screen is negative. The cast wraps it, -8 becoming
  // 4294967288, and the cast in RestorePosition() turns it back into -8.
  reg.SaveRegistryValue(setting::kGridBorderX, static_cast<std::uint32_t>(frameGeometry().left()));
  reg.SaveRegistryValue(setting::kGridBorderY, static_cast<std::uint32_t>(frameGeometry().top()));
}

void CDlgGridBorderSettings::RestorePosition() {
  auto& reg = tw4800::editor::Registry();
  // move() places a window by its frame, which matches the frameGeometry() corner that was saved.
  // Using geometry() instead would shift the window by its title bar each time.
  move(static_cast<int>(reg.GetRegistryValue(setting::kGridBorderX)),
       static_cast<int>(reg.GetRegistryValue(setting::kGridBorderY)));
  raise();
}

void CDlgGridBorderSettings::closeEvent(QCloseEvent* event) {
  Trace("CDlgGridBorderSettings::OnClose", 10);
  SavePosition();
  if (m_toMainFrame) m_toMainFrame(1);
  event->accept();
}

void CDlgGridBorderSettings::keyPressEvent(QKeyEvent* event) {
  // Enter and Esc leave the window open.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tw4800::props
