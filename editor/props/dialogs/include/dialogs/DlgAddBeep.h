// "Add Beep" and "Add Delay": the values of the two timed actions, kept within the ranges the
// remote accepts (frequency 200-8000 Hz in steps of 100, volume 0-126 in steps of 42, durations
// and delays 0.1-32 s).
#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;
class QSlider;

namespace tw4800::props {

class CDlgAddBeep : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgAddBeep(QWidget* parent = nullptr);

  void SetFrequency(int hz) { m_nFrequency = hz; }
  int GetFrequency() const { return m_nFrequency; }
  void SetVolume(int volume) { m_nVolume = volume; }
  int GetVolume() const { return m_nVolume; }
  // Tenths of a second in, and out rounded to the nearest whole tenth (a typed 0.3 s is 3).
  void SetDuration(float tenths) { m_fDuration = tenths * 0.1f; }
  float GetDuration() const;
  int GetDurationTenths() const;

  QSlider* FrequencySlider() const { return m_pFreqSlider; }
  QSlider* VolumeSlider() const { return m_pVolSlider; }
  QLineEdit* FrequencyEdit() const { return m_pFreq; }
  QLineEdit* DurationEdit() const { return m_pDuration; }

  // The field checks (also run by OK, which ends the dialog only when both pass).
  bool OnChangeFrequency();
  bool OnChangeDuration();
  void OnVScroll(QSlider* slider);
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void WriteFields();

  int m_nFrequency = 200;
  int m_nVolume = 0;
  float m_fDuration = 0.1f;
  QSlider* m_pFreqSlider = nullptr;
  QSlider* m_pVolSlider = nullptr;
  QLineEdit* m_pFreq = nullptr;
  QLineEdit* m_pDuration = nullptr;
  bool m_bChecking = false;
};

class CDlgAddDelay : public QDialog {
  Q_OBJECT
 public:
  explicit CDlgAddDelay(QWidget* parent = nullptr);
  void SetDelay(float seconds) { m_fDelay = seconds; }
  float GetDelay() const { return m_fDelay; }
  QLineEdit* DelayEdit() const { return m_pDelay; }
  bool OnKillfocusDelay();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  float m_fDelay = 0.1f;
  QLineEdit* m_pDelay = nullptr;
  bool m_bChecking = false;
};

}  // namespace tw4800::props
