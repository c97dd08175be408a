// The system layer and the simulated drivers.
#include "firmware/sys.h"

#include <cstring>
#include <ctime>

#include "countdown.h"
#include "firmware/boot.h"
#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/objects.h"
#include "firmware/test_hooks.h"
#include "tw4800/edition.h"
#include "tw4800/gui.h"

namespace tw4800::firmware {

namespace {

// ---- driver state --------------------------------------------------------------------------

struct Clock {
  int hours = 0, minutes = 0, seconds = 0;
  int year = 2000, month = 1, day = 1;
  // Day 1 is 1 January 2000. SysGetDate and the date steps rebuild year, month and day from this
  // counter, so it is the value that counts.
  int dayCounter = 1;
  bool minuteEvents = false, dayEvents = false;
  // Minute of the PC clock at the last poll; a difference from it is what moves the simulated
  // clock.
  int lastPcMinute = -1;
  OS_TIMER poll;
};

struct Display {
  bool lcdOn = false;
  bool backlight = false;
  // While nonzero, an expired countdown does not switch the display off.
  std::uint8_t lock = 0;
  int timeout = 120;
  Countdown countdown;
  bool timerCreated = false;
  int contrast = 0;
};

// Holds the last ten readings and their average. The posted level is kept apart from the current
// one, so that mail goes out only when the level changes.
struct Battery {
  std::uint16_t window[10] = {};
  int previous = 0, current = 0;
  int level = 0, posted = 0;
  OS_TIMER timer;
};

// The first count entries of channels are polled, with position as the index of the current one.
// Each text slot is 17 bytes and keeps the last known text, so an unchanged answer can be ignored.
struct TwoWay {
  std::uint8_t channels[16] = {};
  int count = 0;
  int position = 0;
  int state = 0;  // 0 idle, 1 polling, 2 answer pending, 3 stopped
  int stopRequest = 0;
  char texts[18][17] = {};
  char last[17] = {};
  OS_TIMER timer;
  int stepPeriod = 160;
};

struct Touch {
  SysTouchPoints samples{};
  SysTouchPoints calibration{};
  bool sampling1 = false, sampling2 = false;
};

struct Drivers {
  Clock clock;
  Display display;
  Battery battery;
  TwoWay twoWay;
  Touch touch;
  int appRunning = 0;
  std::uint8_t irState = 0;
  OS_TASK generalTask;
  OS_MAILBOX mainMailbox;
  // Backs the 15 mails that GeneralPurposeInit gives the mailbox; the two counts must change
  // together.
  unsigned char mainBuffer[15 * sizeof(MainMail)];
  LocalTimeSource timeSource = nullptr;
};

Drivers d;

// ---- helpers -------------------------------------------------------------------------------

void postMain(std::uint32_t code, std::uintptr_t data = 0, std::uintptr_t p1 = 0, bool wait = true) {
  const MainMail mail{code, data, p1, 0};
  // With wait set, the caller blocks until the mailbox has room. Without it, a full mailbox drops
  // the mail, which suits callers that must not stall.
  if (wait) {
    OS_PutMail(&d.mainMailbox, &mail);
  } else {
    OS_PutMailCond(&d.mainMailbox, &mail);
  }
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int monthLength(int y, int m) {
  static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 counts as 31 days, which keeps the table index in range.
  if (m < 1 || m > 12) return 31;
  return m == 2 && isLeap(y) ? 29 : len[m - 1];
}

// Takes off whole years, then whole months. Counter 61 is in 2000: minus 31 and 29 leaves 1, so 1
// March. Counter 367 takes off 366 and gives 1 January 2001. A counter below 1 shows as 1 January
// 2000.
void dateFromCounter() {
  int n = d.clock.dayCounter;
  int y = 2000;
  while (n > (isLeap(y) ? 366 : 365)) {
    n -= isLeap(y) ? 366 : 365;
    ++y;
  }
  int m = 1;
  while (m < 12 && n > monthLength(y, m)) {
    n -= monthLength(y, m);
    ++m;
  }
  d.clock.year = y;
  d.clock.month = m;
  d.clock.day = n < 1 ? 1 : n;
}

// Must follow every direct change of year, month or day, or the next dateFromCounter undoes the
// change.
void counterFromDate() { d.clock.dayCounter = SysDayNumber(d.clock.year, d.clock.month, d.clock.day); }

// A source set through SysSetLocalTimeSource replaces the PC clock. Otherwise the tm fields are
// converted, as their years count from 1900 and their months from 0.
void pcLocalTime(int* y, int* mo, int* day, int* h, int* mi, int* s) {
  if (d.timeSource) {
    d.timeSource(y, mo, day, h, mi, s);
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  *y = tm.tm_year + 1900;
  *mo = tm.tm_mon + 1;
  *day = tm.tm_mday;
  *h = tm.tm_hour;
  *mi = tm.tm_min;
  *s = tm.tm_sec;
}

void clockPoll() {
  int y, mo, day, h, mi, s;
  pcLocalTime(&y, &mo, &day, &h, &mi, &s);
  // Adds one minute per change seen, however far the PC's minute moved. The PC supplies only the
  // pace, so a time set by the user keeps its offset. At 23:59 the step gives 00:00, raises the
  // day counter and signals both events if they are enabled.
  if (mi != d.clock.lastPcMinute) {
    if (++d.clock.minutes >= 60) {
      d.clock.minutes = 0;
      if (++d.clock.hours >= 24) {
        d.clock.hours = 0;
        ++d.clock.dayCounter;
        dateFromCounter();
        if (d.clock.dayEvents) OS_SignalEvent(kEvDay, &d.generalTask);
      }
    }
    if (d.clock.minuteEvents) OS_SignalEvent(kEvMinute, &d.generalTask);
  }
  d.clock.lastPcMinute = mi;
  // The timer fires once per trigger, so polling would end without this.
  OS_RetriggerTimer(&d.clock.poll);
}

void displayTick() {
  if (!CountdownTick(d.display.countdown)) return;
  // An expiry under a lock is dropped, not saved up; releasing the last lock starts a full new
  // countdown.
  if (d.display.lock == 0) OS_SignalEvent(kEvDisplayOff, &d.generalTask);
}

// The rising limits lie above the falling ones, so a value near a limit does not flip the level
// back and forth. At 578 a falling value gives level 2, a rising one only level 1.
const std::uint16_t kFalling[4] = {558, 575, 597, 644};
const std::uint16_t kRising[4] = {566, 582, 613, 659};

// Counts the limits reached, so the result runs from 0 to 4.
int levelOf(int value, const std::uint16_t* thresholds) {
  int level = 0;
  for (int i = 0; i < 4; ++i) level += thresholds[i] <= value;
  return level;
}

void batterySample() {
  const std::uint16_t reading = 65535;
  std::memmove(d.battery.window, d.battery.window + 1, sizeof(d.battery.window) - sizeof(d.battery.window[0]));
  d.battery.window[9] = reading;
  // Ten readings of 65535 add up to 655350, too much for 16 bits, hence the wider sum.
  long sum = 0;
  for (std::uint16_t v : d.battery.window) sum += v;
  d.battery.previous = d.battery.current;
  d.battery.current = static_cast<int>(sum / 10);
  // An unchanged average keeps its level, since there is no direction by which to choose a limit
  // table.
  if (d.battery.current != d.battery.previous) {
    d.battery.level = levelOf(d.battery.current, d.battery.current > d.battery.previous ? kRising : kFalling);
  }
  if (d.battery.level != d.battery.posted) {
    // Level 0 is mailed with waiting and even when no application runs. Other levels are mailed
    // only to a running application and may be dropped.
    if (d.battery.level == 0) {
      postMain(EvBatteryEmpty);
    } else if (d.appRunning) {
      postMain(EvBatteryLevel, 0, static_cast<std::uintptr_t>(d.battery.level), false);
    }
    // Updated even if no mail went out, so a change passed over here is not sent later.
    d.battery.posted = d.battery.level;
  }
}

void resetTwoWayTexts() {
  for (int i = 0; i < 18; ++i) {
    std::memset(d.twoWay.texts[i], 0, 17);
    // Slots 0 to 16 start as a single space, slot 17 as the byte 0x80; the first answer is
    // compared with these.
    d.twoWay.texts[i][0] = i == 17 ? static_cast<char>(0x80) : ' ';
  }
}

// A data value of 0 marks this as a request for the channel; an answer uses the same event code
// but carries a text pointer there.
void twoWayRequest(int channel) { postMain(EvTwoWayRx, 0, static_cast<std::uintptr_t>(channel), false); }

void twoWayTick() {
  // Returning without a signal ends the polling, because only twoWayStep triggers the timer again.
  if (d.twoWay.stopRequest == 2) {
    d.twoWay.state = 3;
    return;
  }
  OS_SignalEvent(kEvTwoWayStep, &d.generalTask);
}

void twoWayStep() {
  TwoWay& t = d.twoWay;
  if (t.stopRequest == 1) {
    t.state = 0;
    return;
  }
  if (t.state == 3 || t.state == 0) return;
  if (t.count == 0) {  // nothing to poll: stop instead of spinning on the short period
    t.state = 0;
    return;
  }
  if (t.state == 2) {
    // Keeps the index inside the 18 slots; channel 20 would share slot 2.
    const int ch = t.channels[t.position] % 18;
    if (std::strncmp(t.last, t.texts[ch], 17) != 0) {
      std::memcpy(t.texts[ch], t.last, 17);
      auto* copy = static_cast<char*>(MemAlloc(17));
      if (copy) {
        std::memcpy(copy, t.last, 17);
        postMain(EvTwoWayRx, reinterpret_cast<std::uintptr_t>(copy), static_cast<std::uintptr_t>(ch), false);
      }
    }
    t.state = 1;
    ++t.position;
  }
  if (t.position < t.count) {
    OS_SetTimerPeriod(&t.timer, t.stepPeriod);
    OS_RetriggerTimer(&t.timer);
    twoWayRequest(t.channels[t.position]);
  } else {
    // After the last channel a short period brings the next step almost at once. The period is set
    // back only after the retrigger, so it applies from the following trigger on, and polling
    // resumes at the first channel.
    OS_SetTimerPeriod(&t.timer, 1);
    OS_RetriggerTimer(&t.timer);
    OS_SetTimerPeriod(&t.timer, t.stepPeriod);
    t.position = 0;
  }
}

void twoWayStart(int period) {
  TwoWay& t = d.twoWay;
  t.stepPeriod = period;
  OS_SetTimerPeriod(&t.timer, period);
  OS_RetriggerTimer(&t.timer);
  t.state = 1;
  t.position = 0;
  t.stopRequest = 0;
  // Clearing the texts makes each channel's first answer count as new, even if it matches one from
  // an earlier run.
  resetTwoWayTexts();
  // Asks for the first channel right away instead of after one period. With no channels, the first
  // step sets the state to idle.
  if (t.count > 0) twoWayRequest(t.channels[0]);
}

}  // namespace

OS_TASK* GeneralStuffTask() { return &d.generalTask; }

// Inverse of dateFromCounter for dates from 2000 on: 1 March 2001 is 1 + 31 + 28 + 366 = 426.
// Years before 2000 add nothing.
int SysDayNumber(int year, int month, int day) {
  int n = day;
  for (int m = 1; m < month && m <= 12; ++m) n += monthLength(year, m);
  for (int y = 2000; y < year; ++y) n += isLeap(y) ? 366 : 365;
  return n;
}

// Leaves the seconds and the remembered PC minute alone, so the next change of the PC's minute
// moves the new time on by one.
void SysSetClock(int year, int month, int day, int hours, int minutes) {
  d.clock.year = year;
  d.clock.month = month;
  d.clock.day = day;
  d.clock.hours = hours;
  d.clock.minutes = minutes;
  counterFromDate();
}

// Takes effect at the next clock read; a null source brings back the PC clock.
void SysSetLocalTimeSource(LocalTimeSource source) { d.timeSource = source; }
int SysTwoWayState() { return d.twoWay.state; }
int SysTwoWayChannelCount() { return d.twoWay.count; }
OS_TIMER* SysDisplayTimer() { return &d.display.countdown.timer; }

}  // namespace tw4800::firmware

using namespace tw4800::firmware;

// ---- identity --------------------------------------------------------------------------------

const char* GetVersionString(int type) {
  // Types without a case, such as 6, 8 and 9, give null, so callers must check the result.
  switch (type) {
    case 1: return "App. 1.1.3";
    case 2: return "TW4800A_V1.1.3";
    case 3: return "EmbOS v3.06";
    case 4: return "EmWin v1.6";
    case 5: return "SW Compiled on Jan 17 2002 at 15:03:27";
    case 7: return "Boot NA";
    case 10: return "System NA";
    case 11: return "Serial NA";
    default: return nullptr;
  }
}
const char* SysVersionString(int type) { return GetVersionString(type); }
unsigned short GetOemId() { return tw4800::kEditionTW4800; }
unsigned short SysOemId() { return GetOemId(); }
const char* SysSlaveVersion() { return "NA"; }
const char* SysDatabaseVersion() { return "NA"; }
unsigned long CfConfigMemoryTop() { return 0x81234; }
OS_MAILBOX* SysMainMailbox() { return &d.mainMailbox; }

// ---- serial, sound, boot loader --------------------------------------------------------------

void SysSerialWriteChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  hooks::RecordSerial(&b, 1);
}
unsigned char SysSerialWriteByte(unsigned char b) {
  hooks::RecordSerial(&b, 1);
  return b;
}
int SysSerialWrite(const unsigned char* bytes, int count) {
  // Nothing is recorded for a null buffer or a count below 1, and the result 0 tells the caller
  // so.
  if (bytes == nullptr || count <= 0) return 0;
  hooks::RecordSerial(bytes, count);
  return count;
}
void SysSerialListenCommands() {}
void SysSerialListenAck() {}
void SysEnterBootLoader() {}
void SysBeep(int frequency, int duration, int volume) { hooks::RecordBeep(frequency, duration, volume); }
// Beeps are only recorded and take no time, so the piezo is never busy.
int SysPiezoBusy() { return 0; }

// ---- display ---------------------------------------------------------------------------------

void SysLcdOn() {
  // The driver is called only on a real change of state, so repeated calls cost nothing.
  if (!d.display.lcdOn) LCD_On();
  d.display.lcdOn = true;
}
void SysLcdOff() {
  if (d.display.lcdOn) LCD_Off();
  d.display.lcdOn = false;
}
bool SysLcdIsOn() { return d.display.lcdOn; }
void SysBacklightOn() { d.display.backlight = true; }
void SysBacklightOff() { d.display.backlight = false; }
bool SysBacklightIsOn() { return d.display.backlight; }
int SysGetContrast() { return d.display.contrast; }
void SysSetContrast(int value) { d.display.contrast = value > 31 ? 31 : (value < 0 ? 0 : value); }
void SysContrastUp() {
  // Stepping stops at 16 although SysSetContrast accepts up to 31; a higher value stays until it
  // is stepped down.
  if (d.display.contrast < 16) ++d.display.contrast;
}
void SysContrastDown() {
  if (d.display.contrast > 0) --d.display.contrast;
}

void SysDisplayTimerInit() {
  // The timer is created once; later calls only restart the countdown.
  if (!d.display.timerCreated) {
    OS_CreateTimer(&d.display.countdown.timer, displayTick, 10000);
    d.display.timerCreated = true;
  }
  SysRestartDisplayTimer();
}
// A new timeout also starts the countdown afresh, so time already elapsed does not count against
// it.
void SysSetDisplayTimeout(int seconds) {
  d.display.timeout = seconds;
  SysRestartDisplayTimer();
}
int SysGetDisplayTimeout() { return d.display.timeout; }
void SysRestartDisplayTimer() {
  // Before SysDisplayTimerInit there is no timer to start, so the timeout is merely remembered.
  if (d.display.timerCreated) CountdownStart(d.display.countdown, d.display.timeout);
}
void SysStopDisplayTimer() {
  if (d.display.timerCreated) OS_StopTimer(&d.display.countdown.timer);
}

// Locks are counted, so each one needs its own unlock. The region keeps another task from changing
// the count halfway, and the cap at 255 stops the byte from wrapping to 0, which would read as
// unlocked.
void SysDisplayLock() {
  OS_EnterRegion();
  if (d.display.lock < 255) ++d.display.lock;
  OS_LeaveRegion();
}

void SysDisplayUnlock() {
  OS_EnterRegion();
  bool restart = false;
  // Only the step from 1 to 0 restarts the countdown; an unlock without a lock changes nothing.
  // The restart waits until the region has been left.
  if (d.display.lock != 0) restart = --d.display.lock == 0;
  OS_LeaveRegion();
  if (restart) SysRestartDisplayTimer();
}

int SysDisplayLockCount() { return d.display.lock; }

// Blocks the calling task until every lock is released, so a task must not call it while holding a
// lock itself.
void SysDisplayOffNow() {
  while (d.display.lock != 0) OS_Delay(10);
  OS_SignalEvent(kEvDisplayOff, &d.generalTask);
}

// ---- clock -----------------------------------------------------------------------------------

void SysGetTime(int* hours, int* minutes, int* seconds) {
  if (hours) *hours = d.clock.hours;
  if (minutes) *minutes = d.clock.minutes;
  if (seconds) *seconds = d.clock.seconds;
}

void SysGetDate(int* year, int* month, int* day, int* weekday) {
  dateFromCounter();
  if (year) *year = d.clock.year;
  if (month) *month = d.clock.month;
  if (day) *day = d.clock.day;
  // Counter 1, a Saturday, gives (0 + 6) % 7 + 1 = 7 and counter 2 gives 1, so the week runs from
  // Sunday as 1 to Saturday as 7. A counter below 1 gives 0.
  if (weekday) *weekday = d.clock.dayCounter >= 1 ? (d.clock.dayCounter - 1 + 6) % 7 + 1 : 0;
}

void SysMinuteUp(int fine) {
  // Coarse steps go to the next half hour: 10 becomes 30, and 45 becomes 60, which wraps to 0 in
  // the next hour. Passing midnight this way leaves the date alone.
  int m = fine ? d.clock.minutes + 1 : (d.clock.minutes / 30 + 1) * 30;
  if (m >= 60) {
    m = 0;
    d.clock.hours = (d.clock.hours + 1) % 24;
  }
  d.clock.minutes = m;
}

void SysMinuteDown(int fine) {
  int& m = d.clock.minutes;
  if (m == 0) {
    // From 0 both step sizes go back into the previous hour. Adding 23 before the modulo turns
    // hour 0 into 23 without a negative value.
    m = fine ? 59 : 30;
    d.clock.hours = (d.clock.hours + 23) % 24;
  } else {
    // Subtracting 1 first makes an exact half hour move too: 45 gives 30, and 30 gives 0.
    m = fine ? m - 1 : (m - 1) / 30 * 30;
  }
}

void SysDayUp(int fine) {
  dateFromCounter();
  const int len = monthLength(d.clock.year, d.clock.month);
  // Coarse steps go to the next multiple of 5 and wrap inside the same month: in a month of 31
  // days, 30 leads to 35 and then to 4. A fine step from 31 gives 1.
  int day = fine ? d.clock.day + 1 : (d.clock.day / 5 + 1) * 5;
  if (day > len) day %= len;
  if (day < 1) day = 1;
  d.clock.day = day;
  counterFromDate();
}

void SysDayDown(int fine) {
  dateFromCounter();
  const int len = monthLength(d.clock.year, d.clock.month);
  // A coarse step goes to the multiple of 5 below: 12 gives 10, and 10 gives 5. Days 1 to 5 reach
  // 0 and wrap to the last day of the same month.
  const int step = fine ? 1 : (d.clock.day % 5 == 0 ? 5 : d.clock.day % 5);
  int day = d.clock.day - step;
  if (day < 1) {
    day = d.clock.day + len - step;
    if (day > len) day %= len;
    if (day < 1) day = len;
  }
  d.clock.day = day;
  counterFromDate();
}

// Must run before counterFromDate. Otherwise 31 February 2000 would become counter 62, which reads
// back as 2 March.
static void clampDay() {
  const int len = monthLength(d.clock.year, d.clock.month);
  if (d.clock.day > len) d.clock.day = len;
}

void SysMonthUp() {
  dateFromCounter();
  // Wraps from December to January without changing the year.
  d.clock.month = d.clock.month >= 12 ? 1 : d.clock.month + 1;
  clampDay();
  counterFromDate();
}

void SysMonthDown() {
  dateFromCounter();
  d.clock.month = d.clock.month <= 1 ? 12 : d.clock.month - 1;
  clampDay();
  counterFromDate();
}

static void changeYear(int to) {
  dateFromCounter();
  // The years next to a leap year have no 29 February, so the day drops to 28.
  if (d.clock.month == 2 && d.clock.day == 29 && isLeap(d.clock.year)) d.clock.day = 28;
  d.clock.year = to;
  clampDay();
  counterFromDate();
}

void SysYearUp() {
  dateFromCounter();
  // Years stay within 2000 to 2099 and wrap at both ends. The date is rebuilt first so that the
  // test sees the current year.
  changeYear(d.clock.year >= 2099 ? 2000 : d.clock.year + 1);
}
void SysYearDown() {
  dateFromCounter();
  changeYear(d.clock.year <= 2000 ? 2099 : d.clock.year - 1);
}

void SysEnableMinuteEvents() { d.clock.minuteEvents = true; }
void SysDisableMinuteEvents() { d.clock.minuteEvents = false; }
void SysEnableDayEvents() { d.clock.dayEvents = true; }
void SysDisableDayEvents() { d.clock.dayEvents = false; }
// Minute mail is dropped if the mailbox is full, while day mail waits for room.
void SysPostMinuteEvent() { postMain(EvClockMinute, 0, 0, false); }
void SysPostDayEvent() { postMain(EvClockDay); }

// ---- power -----------------------------------------------------------------------------------

int SysBatteryLevel() { return 4; }
int SysPowerValue() { return 4; }
void SysSetAppRunning(int running) { d.appRunning = running; }
int SysAppRunning() { return d.appRunning; }

// ---- IR --------------------------------------------------------------------------------------

namespace {

// Records the send, then reports its start and, when the repeat byte counts, its end.
void simulateSend(hooks::IrSend& s, unsigned repeat) {
  s.repeat = repeat;
  s.time = OS_GetTime();
  hooks::RecordIrSend(s);
  // The delays hold up the calling task, so this returns only after the simulated send.
  OS_Delay(10);
  postMain(EvIrSendStart);
  // Only the low byte counts: a repeat of 3 posts the end after a delay of 300. With a low byte of
  // 0 no end is posted here; SysIrStop posts it.
  if ((repeat & 0xFF) != 0) {
    OS_Delay(static_cast<int>(repeat & 0xFF) * 100);
    postMain(EvIrSendEnd);
  }
}

}  // namespace

void SysIrSendCode(const unsigned char* code, int length, unsigned repeat) {
  hooks::IrSend s{};
  // A null or empty code is still recorded and reported, with no bytes in it.
  if (code && length > 0) s.code.assign(code, code + length);
  simulateSend(s, repeat);
}

void SysIrSendDbCode(unsigned device, unsigned set, unsigned function, unsigned repeat) {
  hooks::IrSend s{};
  s.database = true;
  s.device = device;
  s.set = set;
  s.function = function;
  simulateSend(s, repeat);
}

void SysIrSend(const unsigned char* code, int length) { SysIrSendCode(code, length, 0); }

void SysIrStop() {
  hooks::RecordIrStop();
  OS_Delay(200);
  postMain(EvIrSendEnd);
}

void SysIrLearn() {
  hooks::RecordIrLearn();
  OS_Delay(5000);
  static const unsigned char kLearned[5] = {0x70, 0x00, 0x00, 0x0F, 0x44};
  auto* block = static_cast<unsigned char*>(MemAlloc(sizeof kLearned));
  // Without memory no mail is posted, so the learning request ends with no result.
  if (block == nullptr) return;
  std::memcpy(block, kLearned, sizeof kLearned);
  postMain(EvLearnCode, reinterpret_cast<std::uintptr_t>(block), sizeof kLearned);
}

// ---- two-way IR ------------------------------------------------------------------------------

int SysTwoWayAddChannel(int channel) {
  // Returns 0 when all 16 places are taken. Duplicates are accepted.
  if (d.twoWay.count >= 16) return 0;
  d.twoWay.channels[d.twoWay.count++] = static_cast<std::uint8_t>(channel);
  return 1;
}

// Removes the first match only, so a channel added twice must be removed twice. Later entries move
// down, which keeps the polling order.
int SysTwoWayRemoveChannel(int channel) {
  TwoWay& t = d.twoWay;
  for (int i = 0; i < t.count; ++i) {
    if (t.channels[i] != static_cast<std::uint8_t>(channel)) continue;
    std::memmove(t.channels + i, t.channels + i + 1, static_cast<size_t>(t.count - i - 1));
    --t.count;
    // A position equal to count is allowed; the next step then wraps to the first channel.
    if (t.position > t.count) t.position = t.count;
    return 1;
  }
  return 0;
}

void SysTwoWayStart() { twoWayStart(160); }
void SysTwoWayStartSlow() { twoWayStart(5000); }

void SysTwoWayStop() {
  // With an answer pending, the stop is left to the next twoWayStep, which goes idle on seeing the
  // request. In other states polling ends at once.
  if (d.twoWay.state == 2) {
    d.twoWay.stopRequest = 1;
  } else {
    d.twoWay.state = 0;
    OS_StopTimer(&d.twoWay.timer);
  }
}

// ---- touch calibration -----------------------------------------------------------------------

bool SysTouchCalibrated() { return true; }
void SysTouchCalibrationStart() { d.touch.sampling1 = d.touch.sampling2 = true; }
void SysTouchCalibrationStop() { d.touch.sampling1 = d.touch.sampling2 = false; }
bool SysTouchSampling() { return d.touch.sampling1 || d.touch.sampling2; }
void SysTouchGetSamples(SysTouchPoints* out) {
  if (out) *out = d.touch.samples;
}
void SysTouchGetCalibration(SysTouchPoints* out) {
  if (out) *out = d.touch.calibration;
}
void SysTouchSetCalibration(int x0, int y0, int x1, int y1) {
  d.touch.calibration = {static_cast<unsigned short>(x0), static_cast<unsigned short>(y0),
                         static_cast<unsigned short>(x1), static_cast<unsigned short>(y1)};
}
bool SysTouchCalibrationValid(int x0, int y0, int x1, int y1) {
  // The limits themselves are excluded: the points must lie 526 to 644 apart in x and 644 to 762
  // in y.
  return x0 < x1 && y0 < y1 && x1 - x0 > 525 && x1 - x0 < 645 && y1 - y0 > 643 && y1 - y0 < 763;
}

// ---- driver starts ---------------------------------------------------------------------------

void PowerInit() {
  // Also clears timerCreated, so SysDisplayTimerInit has to run again before the display countdown
  // works.
  d.display = Display{};
  d.display.lock = 0;
}

void RtcInit() {
  int y, mo, day, h, mi, s;
  pcLocalTime(&y, &mo, &day, &h, &mi, &s);
  d.clock.seconds = s;
  d.clock.minutes = mi;
  d.clock.hours = h;
  // Keeps the year within the range that the day counter and the year steps cover.
  d.clock.year = y < 2000 ? 2000 : (y > 2099 ? 2099 : y);
  d.clock.month = mo;
  d.clock.day = day;
  counterFromDate();
  d.clock.minuteEvents = d.clock.dayEvents = false;
  // Without this the first poll would see a change of minute and put the clock one minute ahead.
  d.clock.lastPcMinute = mi;
  OS_CreateTimer(&d.clock.poll, clockPoll, 15000);
  OS_RetriggerTimer(&d.clock.poll);
  dateFromCounter();
}

void PiezoInit() {}

void GeneralPurposeInit() {
  OS_CreateTask(&d.generalTask, "GeneralStuff Handler", 100, GeneralStuffHandlerTask, 750, 2);
  OS_ClearEvents(&d.generalTask);
  OS_CreateMB(&d.mainMailbox, sizeof(MainMail), 15, d.mainBuffer);
}

void IrTxdInit() { d.irState = 0; }

void BatteryInit() {
  d.battery = Battery{};
  OS_CreateTimer(&d.battery.timer, [] { OS_SignalEvent(kEvBatterySample, &d.generalTask); }, 1000);
  // A window filled in advance gives the full average from the first sample on. Level and posted
  // level start equal at 4, so start-up sends no battery mail.
  for (auto& v : d.battery.window) v = 65535;
  d.battery.current = d.battery.previous = 65535;
  d.battery.level = d.battery.posted = levelOf(65535, kFalling);
}

void TwoWayInit() {
  d.twoWay = TwoWay{};
  resetTwoWayTexts();
  OS_CreateTimer(&d.twoWay.timer, twoWayTick, 160);
}

void GeneralStuffHandlerTask() {
  // Must return before the event loop below can begin to handle signals.
  StartApplicationLayer();
  for (;;) {
    // Several events can arrive in one wake-up and the wait clears them, so each bit is tested on
    // its own. Timer callbacks only signal; the work that may block, such as posting mail, happens
    // in this task.
    const unsigned char ev = OS_WaitEvent(0x3F);
    if (ev & kEvMinute) SysPostMinuteEvent();
    if (ev & kEvDay) SysPostDayEvent();
    if (ev & kEvBatterySample) {
      batterySample();
      OS_RetriggerTimer(&d.battery.timer);
    }
    if (ev & kEvDisplayOff) {
      // The backlight goes off with the LCD, whatever its own countdown says.
      SysLcdOff();
      SysBacklightOff();
    }
    if (ev & kEvTwoWayStep) twoWayStep();
  }
}
