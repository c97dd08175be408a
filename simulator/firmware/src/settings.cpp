/*
 * Keeps the user settings as a raw byte record in RAM, next to the beep level and the backlight
 * countdown. SettingsLoad has to run first: it fills the record, creates the backlight timer and
 * passes the LCD timeout to the display code. Later edits change the record bytes and push a new
 * LCD timeout on with SysSetDisplayTimeout. The display timer itself belongs to the system layer,
 * so the stop, restart and wake-up functions handle both timers together.
 */
#include "firmware/settings.h"

#include <cstring>

#include "countdown.h"
#include "firmware/sys.h"
#include "tw4800/cf_format.h"

using tw4800::cf::CfSettingsRecord;

namespace tw4800::firmware {

namespace {

constexpr std::size_t kRecordSize = CfSettingsRecord::kSize;
// Offsets of the sound fields inside the record: duration u8, frequency u16, volume u8.
constexpr std::size_t kKeyDuration = 8, kKeyFrequency = 10, kKeyVolume = 12;
constexpr std::size_t kOkDuration = 14, kOkFrequency = 16, kOkVolume = 18;
constexpr std::size_t kFailDuration = 20, kFailFrequency = 22, kFailVolume = 24;

struct State {
  std::uint8_t record[kRecordSize];
  int beepLevel = 2;
  Countdown backlight;
  bool timerCreated = false;
};

State s;

int lcd() { return s.record[CfSettingsRecord::kLcdTimeout]; }
int backlight() { return s.record[CfSettingsRecord::kLcdBacklightTimeout]; }
void setLcd(int v) { s.record[CfSettingsRecord::kLcdTimeout] = static_cast<std::uint8_t>(v); }
void setBacklight(int v) { s.record[CfSettingsRecord::kLcdBacklightTimeout] = static_cast<std::uint8_t>(v); }

// Stores the low byte first: 4000 (0x0FA0) becomes A0 then 0F, the order get16 reads back.
void put16(std::size_t off, int v) {
  s.record[off] = static_cast<std::uint8_t>(v);
  s.record[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
int get16(std::size_t off) { return s.record[off] | (s.record[off + 1] << 8); }

void setSound(std::size_t dur, std::size_t freq, std::size_t vol, int duration, int frequency, int volume) {
  s.record[dur] = static_cast<std::uint8_t>(duration);
  put16(freq, frequency);
  s.record[vol] = static_cast<std::uint8_t>(volume);
}

// The three sounds share one volume; their durations and frequencies stay as loaded.
void setVolumes(int volume) {
  s.record[kKeyVolume] = s.record[kOkVolume] = s.record[kFailVolume] = static_cast<std::uint8_t>(volume);
}

void backlightTick() {
  if (CountdownTick(s.backlight)) SysBacklightOff();
}

// Coarse steps land on multiples of ten: from 37, up gives 40 and down gives 30. From 40 they give
// 50 and 30, so an exact multiple still moves.
int nextTen(int v) { return (v / 10 + 1) * 10; }
int tenBelow(int v) { return v % 10 == 0 ? v - 10 : v / 10 * 10; }

}  // namespace

Sound SettingsKeypressValues() { return {s.record[kKeyDuration], get16(kKeyFrequency), s.record[kKeyVolume]}; }
Sound SettingsSuccessValues() { return {s.record[kOkDuration], get16(kOkFrequency), s.record[kOkVolume]}; }
Sound SettingsFailureValues() { return {s.record[kFailDuration], get16(kFailFrequency), s.record[kFailVolume]}; }
const std::uint8_t* SettingsRecord() { return s.record; }

}  // namespace tw4800::firmware

using namespace tw4800::firmware;

void SettingsLoad(int cfFailed) {
  // If no image record can be read, the 0xFF fill stays; the backlight then reads 255, fails the
  // range check and becomes 4.
  std::memset(s.record, 0xFF, sizeof s.record);
  if (!cfFailed) {
    std::uint8_t image[kRecordSize];
    if (SettingsReadImageRecord(image)) std::memcpy(s.record, image, sizeof image);
    setLcd(120);
    if (lcd() < 3 || lcd() > 120) setLcd(120);
    if (backlight() < 1 || backlight() > 120) setBacklight(4);
  } else {
    setLcd(120);
    setBacklight(4);
  }
  // Runs after the image copy, so these values replace the sound fields on both paths. The beep
  // level below is derived from the key volume set here.
  setSound(kKeyDuration, kKeyFrequency, kKeyVolume, 20, 4000, 64);
  setSound(kOkDuration, kOkFrequency, kOkVolume, 244, 3200, 64);
  setSound(kFailDuration, kFailFrequency, kFailVolume, 244, 50, 64);
  s.beepLevel = 0;
  for (int i = 0; i < 4; ++i)
    if (s.record[kKeyVolume] >= kBeepLevelTable[i]) s.beepLevel = i;
  s.backlight = Countdown{};
  // The timer must exist and timerCreated be set before BacklightTimerRestart, which otherwise
  // returns at once.
  OS_CreateTimer(&s.backlight.timer, backlightTick, 10000);
  s.timerCreated = true;
  SysDisplayTimerInit();
  SysSetDisplayTimeout(lcd());
  SysRestartDisplayTimer();
  BacklightTimerRestart();
}

void SettingsStopTimers() {
  if (!s.timerCreated) return;
  OS_StopTimer(&s.backlight.timer);
  OS_DeleteTimer(&s.backlight.timer);
  s.timerCreated = false;
}

int SettingsGetLcdTimeout() { return lcd(); }
int SettingsGetBacklightTimeout() { return backlight(); }
int SettingsGetBeepLevel() { return s.beepLevel; }
// 121 lies one above the longest timeout, 120. Stepping up from 120 reaches it, as 121 when fine
// and as 130 cut to 121 when coarse.
bool SettingsBacklightAlwaysOn() { return backlight() == 121; }

void SettingsLcdTimeoutUp(int fine) {
  int v = fine ? lcd() + 1 : nextTen(lcd());
  if (v > 120) v = 120;
  setLcd(v);
  SysSetDisplayTimeout(v);
}

void SettingsLcdTimeoutDown(int fine) {
  int v = lcd();
  if (fine) {
    if (v > 3) --v;
  } else {
    v = v < 13 ? 3 : tenBelow(v);
  }
  setLcd(v);
  SysSetDisplayTimeout(v);
  // The backlight may not outlast the LCD: with both at 30, a coarse step down sets both to 20.
  // The always-on value is exempt.
  if (backlight() != 121 && backlight() > v) setBacklight(v);
}

void SettingsBacklightTimeoutUp(int fine) {
  const int old = backlight();
  int v = fine ? old + 1 : nextTen(old);
  if (v > 120) v = 121;
  setBacklight(v);
  // Raises the LCD timeout along with the backlight: with both at 30, a coarse step gives 40 for
  // both.
  if (old < 120 && v > lcd()) {
    setLcd(v == 121 ? 120 : v);
    SysSetDisplayTimeout(lcd());
  }
}

void SettingsBacklightTimeoutDown(int fine) {
  int v = backlight();
  if (fine) {
    if (v > 1) --v;
    if (v == 120) setLcd(120);
  } else {
    v = v < 11 ? 1 : tenBelow(v);
  }
  setBacklight(v);
  SysSetDisplayTimeout(lcd());
}

void SettingsBeepLevelUp(int fine) {
  if (!fine) return;
  if (s.beepLevel < 3) ++s.beepLevel;
  setVolumes(kBeepLevelTable[s.beepLevel]);
}

void SettingsBeepLevelDown(int fine) {
  if (!fine) return;
  if (s.beepLevel > 0) --s.beepLevel;
  setVolumes(kBeepLevelTable[s.beepLevel]);
}

void BacklightTimerRestart() {
  if (!s.timerCreated || !SysBacklightIsOn()) return;
  CountdownStart(s.backlight, backlight());
}

void DisplayTimersStop() {
  SysStopDisplayTimer();
  if (s.timerCreated) OS_StopTimer(&s.backlight.timer);
}

void DisplayTimersRestart() {
  SysRestartDisplayTimer();
  BacklightTimerRestart();
}

void SettingsWakeUp(int restart) {
  DisplayTimersStop();
  SysLcdOn();
  // Comes before the restart below, because BacklightTimerRestart does nothing while the light is
  // off.
  if (backlight() == 121) SysBacklightOn();
  if (restart) {
    if (lcd() != 0) SysRestartDisplayTimer();
    // With equal timeouts the display-off event ends both, so the backlight needs no countdown of
    // its own.
    if (backlight() != lcd()) BacklightTimerRestart();
  }
}

void SettingsKeypressSound() {
  const Sound v = SettingsKeypressValues();
  SysBeep(v.frequency, v.duration, v.volume);
}
void SettingsSuccessSound() {
  const Sound v = SettingsSuccessValues();
  SysBeep(v.frequency, v.duration, v.volume);
}
void SettingsFailureSound() {
  const Sound v = SettingsFailureValues();
  SysBeep(v.frequency, v.duration, v.volume);
}
