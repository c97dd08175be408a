// Device settings: the RAM copy of the image's settings record, the beep level, the backlight
// countdown and the wake-up on input.
#pragma once

#include <cstdint>

void SettingsLoad(int cfFailed);
void SettingsStopTimers();

int SettingsGetLcdTimeout();
int SettingsGetBacklightTimeout();
int SettingsGetBeepLevel();
bool SettingsBacklightAlwaysOn();

void SettingsLcdTimeoutUp(int fine);
void SettingsLcdTimeoutDown(int fine);
void SettingsBacklightTimeoutUp(int fine);
void SettingsBacklightTimeoutDown(int fine);
void SettingsBeepLevelUp(int fine);
void SettingsBeepLevelDown(int fine);

void SettingsWakeUp(int restart);
void DisplayTimersStop();
void DisplayTimersRestart();
void BacklightTimerRestart();

void SettingsKeypressSound();
void SettingsSuccessSound();
void SettingsFailureSound();

namespace tw4800::firmware {

inline constexpr int kBeepLevelTable[4] = {0, 32, 64, 127};

struct Sound {
  int duration;
  int frequency;
  int volume;
};
Sound SettingsKeypressValues();
Sound SettingsSuccessValues();
Sound SettingsFailureValues();

// The 26-byte RAM record (tests).
const std::uint8_t* SettingsRecord();

// Reads the settings record of the loaded image into `out` (26 bytes); false when there is
// none. Set by the image link (cf_link.cpp).
bool SettingsReadImageRecord(std::uint8_t* out);

}  // namespace tw4800::firmware
