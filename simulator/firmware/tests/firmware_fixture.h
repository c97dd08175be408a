// Boots the whole firmware in virtual time against a small image file.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/boot.h"
#include "firmware/heap.h"
#include "firmware/objects.h"
#include "firmware/sys.h"
#include "firmware/test_hooks.h"
#include "tw4800/cf_format.h"
#include "tw4800/edition.h"
#include "tw4800/kernel.h"
#include "tw4800/simframe.h"

namespace fwtest {

inline int gPcMinute = 0;
inline void fakeLocalTime(int* y, int* mo, int* d, int* h, int* mi, int* s) {
  *y = 2024;
  *mo = 3;
  *d = 14;
  *h = 9;
  *mi = gPcMinute;
  *s = 30;
}

// A root record and a settings record, nothing more.
inline std::vector<unsigned char> smallImage(int lcdTimeout, int backlightTimeout) {
  std::vector<unsigned char> img(46 + 26, 0);
  img[0] = tw4800::cf::kVersionMinor;
  img[1] = tw4800::cf::kVersionMajor;
  const unsigned e = tw4800::kEditionTW4800;
  img[2] = static_cast<unsigned char>(e);
  img[3] = static_cast<unsigned char>(e >> 8);
  img[14] = 46;
  img[42] = static_cast<unsigned char>(img.size());  // end of the image
  img[46 + 4] = static_cast<unsigned char>(lcdTimeout);
  img[46 + 6] = static_cast<unsigned char>(backlightTimeout);
  img[46 + 12] = 127;  // a keypress volume the firmware must not keep
  return img;
}

class FirmwareTest : public ::testing::Test {
 protected:
  void SetUp() override { boot(smallImage(30, 10)); }

  void boot(const std::vector<unsigned char>& image, bool withFile = true) {
    ShutdownFirmware();
    MemRelease();
    tw4800::kernel::SetClock(tw4800::kernel::Clock::Virtual);
    tw4800::firmware::SysSetLocalTimeSource(fakeLocalTime);
    tw4800::firmware::SetAppController(nullptr);
    tw4800::firmware::hooks::Reset();
    SimResetInput();
    gPcMinute = 0;
    // Tests run in parallel processes whose heaps lie at the same addresses: the process id
    // keeps their image files apart.
    path = ::testing::TempDir() + "fw_image_" + std::to_string(::getpid()) + "_" +
           std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".bin";
    if (withFile) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                  static_cast<std::streamsize>(image.size()));
    } else {
      std::remove(path.c_str());
    }
    commandLine = "\"" + path + "\"";
    FirmwareMain(commandLine.c_str());
  }

  void TearDown() override {
    ShutdownFirmware();
    MemRelease();
    tw4800::firmware::SysSetLocalTimeSource(nullptr);
    std::remove(path.c_str());
  }

  // Runs the firmware until the controller runs (splash, image, settings, beeps).
  static void untilRunning() { tw4800::kernel::Advance(2600); }

  static std::vector<tw4800::firmware::AppEvent> appEvents() {
    int n = 0;
    const tw4800::firmware::AppEvent* e = tw4800::firmware::AppEvents(&n);
    return {e, e + n};
  }

  static void postMain(std::uint32_t code, std::uintptr_t data = 0, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0) {
    const tw4800::firmware::MainMail mail{code, data, p1, p2};
    ASSERT_EQ(OS_PutMailCond(SysMainMailbox(), &mail), 0);
  }

  std::string path;
  std::string commandLine;
};

}  // namespace fwtest
