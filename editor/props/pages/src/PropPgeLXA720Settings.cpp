/*
 * Edits the LCD and back light time-outs, each with a slider and a number field that show the same
 * value. Whichever control is used, the handler takes in the fields, moves the other time-out
 * along so that the LCD value is not below the back light value, and writes both back. Dragging
 * changes the page only; releasing the slider, a keyboard step or typing goes on to SetSettings,
 * which records undo and stores the pair in the document.
 */
#include "pages/PropPgeLXA720Settings.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "core/TraceLog.h"
#include "editing/UndoRedoElement.h"
#include "model/DocBase.h"
#include "model/SystemProperties.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {

// These limits serve the sliders, the typed numbers and the clamping on load. The end labels such
// as 3 sec and 120 sec are separate texts and must be changed along with them.
constexpr int kLcdMin = 3, kBackMin = 1, kMax = 120;

QSlider* MakeSlider(QWidget* parent, int min, const char* id) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(id);
  s->setTickPosition(QSlider::TicksBelow);
  s->setTickInterval(10);
  s->setPageStep(10);
  s->setRange(min, kMax);
  s->setValue(min);
  return s;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& title, QSlider* slider, QLineEdit* edit, const QString& low) {
  auto* group = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(low, group), 0, 0);
  // Adding to the grid makes the group the parent of the slider and edit, which were created as
  // children of the page.
  grid->addWidget(slider, 0, 1);
  grid->addWidget(new QLabel(QObject::tr("120 sec"), group), 0, 2);
  grid->addWidget(edit, 1, 1, Qt::AlignRight);
  grid->addWidget(new QLabel(QObject::tr("sec"), group), 1, 2);
  edit->setMaximumWidth(60);
  return group;
}

// A whole number in [min, max] from the field, or the range message.
bool ReadInt(QLineEdit* edit, int min, int max, int& value) {
  bool ok = false;
  const int v = edit->text().trimmed().toInt(&ok);
  // Both limits are allowed: for the LCD field 3 and 120 pass, while 2, 121 or an empty text bring
  // the message. The caller's value is written only on success.
  if (!ok || v < min || v > max) {
    tw4800::ui::messageBox(tw4800::res::FormatResourceString(
        kStrIntegerRange, std::to_string(min) + " and " + std::to_string(max)));
    return false;
  }
  value = v;
  return true;
}

}  // namespace

CPropPgeLXA720Settings::CPropPgeLXA720Settings(QWidget* parent) : CPropPage(tr("Settings"), parent) {
  auto* layout = new QVBoxLayout(this);
  m_pLcdSlider = MakeSlider(this, kLcdMin, "1093");
  m_pLcdEdit = new QLineEdit(this);
  m_pLcdEdit->setObjectName("1099");
  m_pBackSlider = MakeSlider(this, kBackMin, "1062");
  m_pBackEdit = new QLineEdit(this);
  m_pBackEdit->setObjectName("1100");
  layout->addWidget(MakeGroup(this, tr("LCD Timeout"), m_pLcdSlider, m_pLcdEdit, tr("3 sec")));
  layout->addWidget(MakeGroup(this, tr("Back Light Timeout"), m_pBackSlider, m_pBackEdit, tr("1 sec")));
  layout->addStretch();
  WriteFields();
  connect(m_pLcdEdit, &QLineEdit::textEdited, this, [this] { OnChangeLcd(); });
  connect(m_pBackEdit, &QLineEdit::textEdited, this, [this] { OnChangeBacklight(); });
  for (QSlider* s : {m_pLcdSlider, m_pBackSlider}) {
    // setValue on a slider that is not held down emits none of the three signals connected here,
    // so moving the partner slider from code does not start its handler.
    connect(s, &QSlider::sliderMoved, this, [this, s] { OnHScroll(s, false); });
    connect(s, &QSlider::sliderReleased, this, [this, s] { OnHScroll(s, true); });
    // Keyboard and page steps end their movement at once.
    connect(s, &QSlider::actionTriggered, this, [this, s](int) {
      // Qt emits actionTriggered before the slider has taken on its new value, so the call is
      // queued to run after the step is complete. A slider held down is left to the two
      // connections above.
      if (!s->isSliderDown()) QMetaObject::invokeMethod(this, [this, s] { OnHScroll(s, true); }, Qt::QueuedConnection);
    });
  }
}

void CPropPgeLXA720Settings::WriteFields() {
  m_bLoading = true;
  m_pLcdEdit->setText(QString::number(m_nLcd));
  m_pBackEdit->setText(QString::number(m_nBacklight));
  m_bLoading = false;
}

bool CPropPgeLXA720Settings::ReadFields() {
  // Both numbers go into locals and reach the members only when both are valid, so one bad field
  // changes neither. WriteFields then shows the last good pair again.
  int lcd = m_nLcd, back = m_nBacklight;
  if (!ReadInt(m_pLcdEdit, kLcdMin, kMax, lcd)) {
    WriteFields();
    m_pLcdEdit->setFocus();
    return false;
  }
  if (!ReadInt(m_pBackEdit, kBackMin, kMax, back)) {
    WriteFields();
    m_pBackEdit->setFocus();
    return false;
  }
  m_nLcd = lcd;
  m_nBacklight = back;
  return true;
}

void CPropPgeLXA720Settings::UpdatePage() {
  Trace("CPropPgeLXA720Settings::UpdatePage", 40);
  if (!HasWindow()) return;
  if (CDocBase* doc = EditionDocument()) {
    const CCFSettings s = doc->GetEditionSysProps()->GetCCFSettings();
    // Stored values outside the slider's range are shown at its nearest end: 0 appears as 1 and
    // 200 as 120. The document keeps its own value until an edit is stored.
    m_nBacklight = std::clamp<int>(s.GetBackLightTimeOut(), kBackMin, kMax);
    m_nLcd = std::clamp<int>(s.GetLCDTimeOut(), kLcdMin, kMax);
    m_pBackSlider->setValue(m_nBacklight);
    m_pLcdSlider->setValue(m_nLcd);
  }
  WriteFields();
}

void CPropPgeLXA720Settings::OnHScroll(QSlider* slider, bool end) {
  Trace("CPropPgeLXA720Settings::OnHScroll", 50);
  if (m_bLoading) return;
  // Refreshes both members. The moved slider's own is replaced just below, and the other is what
  // it gets compared with.
  ReadFields();
  if (slider == m_pLcdSlider) {
    // sliderPosition follows the handle during a drag, whether or not the slider's value is being
    // updated along with it.
    m_nLcd = slider->sliderPosition();
    // The back light follows downwards: with LCD 30 and back light 20, dragging the LCD to 12 sets
    // both to 12.
    if (m_nLcd < m_nBacklight) {
      m_nBacklight = m_nLcd;
      m_pBackSlider->setValue(m_nBacklight);
    }
  } else if (slider == m_pBackSlider) {
    m_nBacklight = slider->sliderPosition();
    // Here the LCD follows upwards: with LCD 30, dragging the back light to 45 sets both to 45.
    if (m_nLcd < m_nBacklight) {
      m_nLcd = m_nBacklight;
      m_pLcdSlider->setValue(m_nLcd);
    }
  }
  WriteFields();
  // Storing only at the end of a movement gives one undo step for a drag instead of one for each
  // position passed.
  if (end) SetSettings();
}

void CPropPgeLXA720Settings::OnChangeLcd() {
  Trace("CPropPgeLXA720Settings::OnChangeLcd", 10);
  // While loading, the fields are not even read, so no range message can appear then.
  if (m_bLoading || !ReadFields()) return;
  m_pLcdSlider->setValue(m_nLcd);
  if (m_nLcd < m_nBacklight) {
    m_nBacklight = m_nLcd;
    m_pBackSlider->setValue(m_nBacklight);
  }
  WriteFields();
  SetSettings();
}

void CPropPgeLXA720Settings::OnChangeBacklight() {
  Trace("CPropPgeLXA720Settings::OnChangeBacklight", 10);
  if (m_bLoading || !ReadFields()) return;
  m_pBackSlider->setValue(m_nBacklight);
  // The edited value wins, so the LCD is raised here, where OnChangeLcd lowers the back light
  // instead.
  if (m_nLcd < m_nBacklight) {
    m_nLcd = m_nBacklight;
    m_pLcdSlider->setValue(m_nLcd);
  }
  WriteFields();
  SetSettings();
}

void CPropPgeLXA720Settings::SetSettings() {
  CDocBase* doc = EditionDocument();
  if (!doc) return;
  CSysPropsLXA720* props = doc->GetEditionSysProps();
  CCFSettings settings = props->GetCCFSettings();
  // Compared with the document rather than with earlier page values, so a repeated call with the
  // same numbers adds no undo step.
  if (settings.GetBackLightTimeOut() != m_nBacklight || settings.GetLCDTimeOut() != m_nLcd) {
    auto element = std::make_unique<tw4800::editing::CUndoRedoElement>();
    element->SetElementType(tw4800::editing::kUndoTimeouts);
    // Both old values go into one element, so a change that moved the two together is also undone
    // together.
    element->SetCFSettingLCDBacklightTimeout(settings.GetBackLightTimeOut());
    element->SetCFSettingLCDTimeout(settings.GetLCDTimeOut());
    element->SetDocBase(doc);
    AddUndo(std::move(element));
    // Only the two time-outs change: the other values and the system sounds are kept.
    settings.SetBackLightTimeOut(m_nBacklight);
    settings.SetLCDTimeOut(m_nLcd);
    props->SetCCFSettings(settings);
    doc->SetModified(true);
  }
  WriteFields();
}

}  // namespace tw4800::props
