// The system layer: the firmware's only way to its drivers. In the simulator the clock follows
// the PC clock, the IR transmitter and learner are timed simulations posting the hardware's
// events, and the piezo, the serial port and the boot loader have no device behind them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tw4800/kernel.h"

// Identity and versions.
const char* GetVersionString(int type);  // nullptr when the type has no text
const char* SysVersionString(int type);
unsigned short GetOemId();
unsigned short SysOemId();
const char* SysSlaveVersion();
const char* SysDatabaseVersion();
unsigned long CfConfigMemoryTop();
OS_MAILBOX* SysMainMailbox();

// Serial port, sound, boot loader.
void SysSerialWriteChar(char c);
unsigned char SysSerialWriteByte(unsigned char b);
int SysSerialWrite(const unsigned char* bytes, int count);
void SysSerialListenCommands();
void SysSerialListenAck();
void SysEnterBootLoader();
void SysBeep(int frequency, int duration, int volume);
int SysPiezoBusy();

// Display.
void SysLcdOn();
void SysLcdOff();
bool SysLcdIsOn();
void SysBacklightOn();
void SysBacklightOff();
bool SysBacklightIsOn();
int SysGetContrast();
void SysSetContrast(int value);
void SysContrastUp();
void SysContrastDown();
void SysDisplayTimerInit();
void SysSetDisplayTimeout(int seconds);
int SysGetDisplayTimeout();
void SysRestartDisplayTimer();
void SysStopDisplayTimer();
void SysDisplayLock();
void SysDisplayUnlock();
int SysDisplayLockCount();
void SysDisplayOffNow();

// Clock.
void SysGetTime(int* hours, int* minutes, int* seconds);
void SysGetDate(int* year, int* month, int* day, int* weekday);
void SysMinuteUp(int fine);
void SysMinuteDown(int fine);
void SysDayUp(int fine);
void SysDayDown(int fine);
void SysMonthUp();
void SysMonthDown();
void SysYearUp();
void SysYearDown();
void SysEnableMinuteEvents();
void SysDisableMinuteEvents();
void SysEnableDayEvents();
void SysDisableDayEvents();
void SysPostMinuteEvent();
void SysPostDayEvent();

// Power and battery.
int SysBatteryLevel();
int SysPowerValue();
void SysSetAppRunning(int running);
int SysAppRunning();

// IR transmitter and learner (each blocks the calling task for its delays).
void SysIrSendCode(const unsigned char* code, int length, unsigned repeat);
void SysIrSendDbCode(unsigned device, unsigned set, unsigned function, unsigned repeat);
void SysIrSend(const unsigned char* code, int length);
void SysIrStop();
void SysIrLearn();

// Two-way IR.
int SysTwoWayAddChannel(int channel);
int SysTwoWayRemoveChannel(int channel);
void SysTwoWayStart();
void SysTwoWayStartSlow();
void SysTwoWayStop();

// Touch calibration.
struct SysTouchPoints {
  unsigned short x0, y0, x1, y1;
};
bool SysTouchCalibrated();
void SysTouchCalibrationStart();
void SysTouchCalibrationStop();
bool SysTouchSampling();
void SysTouchGetSamples(SysTouchPoints* out);
void SysTouchGetCalibration(SysTouchPoints* out);
void SysTouchSetCalibration(int x0, int y0, int x1, int y1);
bool SysTouchCalibrationValid(int x0, int y0, int x1, int y1);

// Driver starts (the system layer start calls them in order).
void PowerInit();
void RtcInit();
void PiezoInit();
void GeneralPurposeInit();
void IrTxdInit();
void BatteryInit();
void TwoWayInit();
void GeneralStuffHandlerTask();

namespace tw4800::firmware {

// The "GeneralStuff Handler" task and its event bits.
OS_TASK* GeneralStuffTask();
inline constexpr unsigned char kEvMinute = 0x01, kEvDay = 0x02, kEvBatterySample = 0x04, kEvDisplayOff = 0x08,
                               kEvUnused = 0x10, kEvTwoWayStep = 0x20;

// Clock internals, for tests: sets the firmware clock and the PC-clock source.
void SysSetClock(int year, int month, int day, int hours, int minutes);
int SysDayNumber(int year, int month, int day);
// Replaces the PC clock (local time) for the clock poll; nullptr restores it.
using LocalTimeSource = void (*)(int* year, int* month, int* day, int* hours, int* minutes, int* seconds);
void SysSetLocalTimeSource(LocalTimeSource source);

// Two-way driver state (tests).
int SysTwoWayState();
int SysTwoWayChannelCount();

// The timer of the display-off countdown (tests).
OS_TIMER* SysDisplayTimer();

}  // namespace tw4800::firmware
