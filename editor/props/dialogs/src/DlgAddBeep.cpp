/*
 * Two dialogs for entering a beep (frequency, volume and duration) and a delay. The members hold
 * the last accepted values: showEvent copies them to the controls, and slider moves and field
 * checks copy new ones back at once, before OK. A field is checked when it loses the focus and
 * again by accept; bad input is reported, replaced by the last accepted value and keeps the dialog
 * open. The sliders run upside down, so a position is the maximum minus the value.
 */
#include "dialogs/DlgAddBeep.h"

#include <QtCore/QEvent>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "core/TraceLog.h"
#include "res/Resource.h"
#include "tw4800/ui.h"

using tw4800::editor::Trace;

namespace tw4800::props {

namespace {

// Frequencies are in Hz, and the time limits below in seconds. With steps of 42, moving the volume
// slider gives the levels 0, 42, 84 and 126.
constexpr int kFreqMin = 200, kFreqMax = 8000, kVolMax = 127, kVolStep = 42;
constexpr double kTimeMin = 0.1, kTimeMax = 32.0;

// A decimal number from the field; false for text that is no number.
bool ReadNumber(QLineEdit* edit, double& value) {
  bool ok = false;
  value = edit->text().trimmed().toDouble(&ok);
  return ok;
}

// Rounds the typed seconds to the nearest tenth, so that 0.3 is 3 tenths and not 2.
double ToTenths(double seconds) { return std::round(seconds * 10.0); }

// Leaving the field with a mouse click on another control: the check runs once per leave.
class CheckOnLeave : public QObject {
 public:
  // The filter is a child of the edit and is deleted with it, so callers create it with new and
  // keep no pointer.
  CheckOnLeave(QLineEdit* edit, std::function<void()> check) : QObject(edit), m_check(std::move(check)) {
    edit->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) m_check();
    // Returning false lets the event go on to the edit, which needs it for its own focus handling.
    return false;
  }

 private:
  std::function<void()> m_check;
};

QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

CDlgAddBeep::CDlgAddBeep(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Add Beep"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* freq = new QGroupBox(tr("Frequency"), this);
  auto* fg = new QGridLayout(freq);
  m_pFreqSlider = new QSlider(Qt::Vertical, freq);
  m_pFreqSlider->setObjectName("1061");
  // Position 0 stands for 8000 Hz and position 7800 for 200 Hz.
  m_pFreqSlider->setRange(0, kFreqMax - kFreqMin);
  m_pFreqSlider->setInvertedAppearance(true);  // position 0 (8000 Hz) at the top
  m_pFreqSlider->setTickInterval(1000);
  m_pFreqSlider->setSingleStep(1000);
  m_pFreqSlider->setTickPosition(QSlider::TicksRight);
  fg->addWidget(new QLabel(tr("High"), freq), 0, 1);
  fg->addWidget(m_pFreqSlider, 0, 0, 3, 1);
  fg->addWidget(new QLabel(tr("Low"), freq), 2, 1);
  m_pFreq = new QLineEdit(freq);
  m_pFreq->setObjectName("1064");
  m_pFreq->setMaximumWidth(60);
  fg->addWidget(m_pFreq, 3, 0);
  fg->addWidget(new QLabel(tr("Hz"), freq), 3, 1);
  row->addWidget(freq);
  auto* vol = new QGroupBox(tr("Volume"), this);
  auto* vg = new QGridLayout(vol);
  m_pVolSlider = new QSlider(Qt::Vertical, vol);
  m_pVolSlider->setObjectName("1065");
  m_pVolSlider->setRange(0, kVolMax);
  m_pVolSlider->setInvertedAppearance(true);  // position 0 (loudest) at the top
  m_pVolSlider->setTickInterval(kVolStep);
  m_pVolSlider->setSingleStep(kVolStep);
  m_pVolSlider->setPageStep(kVolStep);
  m_pVolSlider->setTickPosition(QSlider::TicksRight);
  vg->addWidget(new QLabel(tr("Max"), vol), 0, 1);
  vg->addWidget(m_pVolSlider, 0, 0, 3, 1);
  vg->addWidget(new QLabel(tr("Min"), vol), 2, 1);
  row->addWidget(vol);
  auto* dur = new QGroupBox(tr("Duration"), this);
  auto* dg = new QHBoxLayout(dur);
  m_pDuration = new QLineEdit(dur);
  m_pDuration->setObjectName("1000");
  m_pDuration->setMaximumWidth(60);
  dg->addWidget(m_pDuration);
  dg->addWidget(new QLabel(tr("sec"), dur));
  row->addWidget(dur, 0, Qt::AlignTop);
  layout->addLayout(row);
  layout->addWidget(OkCancel(this));
  for (QSlider* s : {m_pFreqSlider, m_pVolSlider})
    connect(s, &QSlider::actionTriggered, this, [this, s](int) {
      // actionTriggered is emitted before the slider's value has followed its new position.
      // Queuing the call lets the slider finish its step first, and OnVScroll then snaps the
      // result.
      QMetaObject::invokeMethod(this, [this, s] { OnVScroll(s); }, Qt::QueuedConnection);
    });
  for (QSlider* s : {m_pFreqSlider, m_pVolSlider}) connect(s, &QSlider::sliderReleased, this, [this, s] { OnVScroll(s); });
  new CheckOnLeave(m_pFreq, [this] { OnChangeFrequency(); });
  new CheckOnLeave(m_pDuration, [this] { OnChangeDuration(); });
}

float CDlgAddBeep::GetDuration() const { return static_cast<float>(ToTenths(m_fDuration)); }
int CDlgAddBeep::GetDurationTenths() const { return static_cast<int>(ToTenths(m_fDuration)); }

void CDlgAddBeep::showEvent(QShowEvent* event) {
  Trace("CDlgAddBeep::OnInitDialog", 40);
  // A preset of 440 Hz is shown as it stands; it is cut to a full hundred once its slider moves or
  // its field is checked.
  m_pFreqSlider->setValue(kFreqMax - m_nFrequency);
  m_pVolSlider->setValue(kVolMax - m_nVolume);
  WriteFields();
  QDialog::showEvent(event);
}

void CDlgAddBeep::WriteFields() {
  m_pFreq->setText(QString::number(m_nFrequency));
  // Six significant digits hide the inexact float: 0.1 is shown as 0.1 and not as 0.100000001.
  m_pDuration->setText(QString::number(static_cast<double>(m_fDuration), 'g', 6));
}

void CDlgAddBeep::OnVScroll(QSlider* slider) {
  Trace("CDlgAddBeep::OnVScroll ==>", 10);
  if (slider == m_pFreqSlider) {
    Trace("CDlgAddBeep::OnVScroll (Frequency)", 10);
    // Integer division cuts down to a full hundred: position 3333 means 4667 Hz, which becomes
    // 4600, and the slider is put back at 3400. setValue does not emit actionTriggered, so this
    // does not call itself.
    m_nFrequency = (kFreqMax - slider->sliderPosition()) / 100 * 100;
    slider->setValue(kFreqMax - m_nFrequency);
  } else if (slider == m_pVolSlider) {
    Trace("CDlgAddBeep::OnVScroll (Volume)", 10);
    // Cut to a multiple of 42 in the same way: position 50 means 77, which becomes 42, and the
    // slider moves to 85. The top position 0 means 127, which becomes 126 and puts the slider at
    // 1.
    m_nVolume = (kVolMax - slider->sliderPosition()) / kVolStep * kVolStep;
    slider->setValue(kVolMax - m_nVolume);
  }
  WriteFields();
}

bool CDlgAddBeep::OnChangeFrequency() {
  Trace("CDlgAddBeep::OnChangeFrequency", 10);
  // The message box below takes the focus from the field, which would start this check again while
  // it is still running; the flag makes that inner call return at once.
  if (m_bChecking) return true;
  double v = 0;
  // Whole numbers are required: 440.5 is refused, while 1e3 passes as 1000.
  const bool number = ReadNumber(m_pFreq, v) && v == std::floor(v);
  if (!number || v < kFreqMin || v > kFreqMax) {
    m_bChecking = true;
    m_pFreq->setText(QString::number(m_nFrequency));
    tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrFrequencyNotCorrect)));
    m_pFreq->setFocus();
    m_bChecking = false;
    return false;
  }
  // A typed 4567 becomes 4500, and both the slider and the field are set to the value that was
  // really stored.
  m_nFrequency = static_cast<int>(v) / 100 * 100;
  m_pFreqSlider->setValue(kFreqMax - m_nFrequency);
  m_pFreq->setText(QString::number(m_nFrequency));
  return true;
}

bool CDlgAddBeep::OnChangeDuration() {
  Trace("CDlgAddBeep::OnChangeDuration", 10);
  if (m_bChecking) return true;
  double v = 0;
  // The limits are compared as double, before the value is narrowed to float, so 0.1 and 32
  // themselves pass.
  if (!ReadNumber(m_pDuration, v) || v < kTimeMin || v > kTimeMax) {
    m_bChecking = true;
    m_pDuration->setText(QString::number(static_cast<double>(m_fDuration), 'g', 6));
    tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrDurationNotCorrect)));
    m_pDuration->setFocus();
    m_bChecking = false;
    return false;
  }
  // Stored as typed, without rounding; tenths are formed in the getters.
  m_fDuration = static_cast<float>(v);
  return true;
}

// The checks stop at the first failure, so one message appears at a time. A new frequency is
// already stored when the duration is then refused.
void CDlgAddBeep::accept() {
  // OK takes the fields as they stand, with the same checks as leaving them.
  if (!OnChangeFrequency() || !OnChangeDuration()) return;
  QDialog::accept();
}

CDlgAddDelay::CDlgAddDelay(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Add Delay"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Delay:"), this));
  m_pDelay = new QLineEdit(this);
  m_pDelay->setObjectName("1001");
  row->addWidget(m_pDelay);
  row->addWidget(new QLabel(tr("sec"), this));
  layout->addLayout(row);
  layout->addWidget(OkCancel(this));
  new CheckOnLeave(m_pDelay, [this] { OnKillfocusDelay(); });
}

void CDlgAddDelay::showEvent(QShowEvent* event) {
  m_pDelay->setText(QString::number(static_cast<double>(m_fDelay), 'g', 6));
  QDialog::showEvent(event);
}

// Works like the duration check of the beep, with the same limits, message and guard flag. False
// means that the field was reset to the last accepted delay and has the focus again.
bool CDlgAddDelay::OnKillfocusDelay() {
  Trace("CDlgAddDelay::OnKillfocusDelay", 50);
  if (m_bChecking) return true;
  double v = 0;
  if (!ReadNumber(m_pDelay, v) || v < kTimeMin || v > kTimeMax) {
    m_bChecking = true;
    m_pDelay->setText(QString::number(static_cast<double>(m_fDelay), 'g', 6));
    tw4800::ui::messageBox(std::string(tw4800::res::ResourceString(kStrDurationNotCorrect)));
    m_pDelay->setFocus();
    m_bChecking = false;
    return false;
  }
  m_fDelay = static_cast<float>(v);
  return true;
}

void CDlgAddDelay::accept() {
  // Repeats the check because OK can be triggered by Enter while the field still has the focus.
  if (!OnKillfocusDelay()) return;
  QDialog::accept();
}

}  // namespace tw4800::props
