// Boots the whole firmware with the application in virtual time, on an image that the
// translator makes from a small XML configuration and its bitmap files.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/app.h"
#include "firmware/boot.h"
#include "firmware/events.h"
#include "firmware/heap.h"
#include "firmware/input.h"
#include "firmware/objects.h"
#include "firmware/sys.h"
#include "firmware/test_hooks.h"
#include "forward.h"
#include "sample_config.h"
#include "tw4800/gui.h"
#include "tw4800/kernel.h"
#include "tw4800/simframe.h"
#include "tw4800/ui.h"

namespace fwapp {

namespace fs = std::filesystem;

// ---- the fixture -------------------------------------------------------------------------------

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[256];
    std::snprintf(tmpl, sizeof tmpl, "%sfwapp-XXXXXX", ::testing::TempDir().c_str());
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "run");
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    tw4800::ui::setHeadlessEcho(false);
  }
  void TearDown() override {
    ShutdownFirmware();
    MemRelease();
    tw4800::firmware::SetAppController(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Translates `xml` (with the sample bitmap) into DATA/panelsmith.cf.
  fs::path translate(const std::string& xml) {
    const fs::path data = dir_ / "DATA";
    fs::create_directories(data / "Bitmaps");
    const auto bmp = framePicture();
    std::ofstream(data / "Bitmaps" / "frame.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    std::ofstream(data / "panelsmith.xml", std::ios::binary) << xml;
    const auto r =
        tw4800::translator::TranslateForward((data / "panelsmith.xml").string(), (data / "panelsmith.cf").string(), 0);
    EXPECT_TRUE(r.ok) << r.error;
    return data / "panelsmith.cf";
  }

  // Boots on the image file and runs `ms` of virtual time: by default until the first page is
  // shown.
  void boot(const fs::path& image, long long ms = 3000) {
    ShutdownFirmware();
    MemRelease();
    tw4800::kernel::SetClock(tw4800::kernel::Clock::Virtual);
    tw4800::firmware::SysSetLocalTimeSource(fakeLocalTime);
    tw4800::firmware::SetAppController(tw4800::firmware::ApplicationController());
    tw4800::firmware::hooks::Reset();
    tw4800::firmware::HistoryClear();
    SimResetInput();
    commandLine_ = "\"" + image.string() + "\"";
    FirmwareMain(commandLine_.c_str());
    tw4800::kernel::Advance(ms);
  }
  void bootSample() { boot(translate(sampleConfig())); }

  static void fakeLocalTime(int* y, int* mo, int* d, int* h, int* mi, int* s) {
    *y = 2026, *mo = 12, *d = 21, *h = 13, *mi = 5, *s = 0;
  }

  static void advance(long long ms) { tw4800::kernel::Advance(ms); }
  // A touch held for `holdMs` (the driver polls every 100 ms).
  static void touch(sample::Place p, long long holdMs = 200) {
    SimSetTouchState(p.x, p.y, 1);
    advance(holdMs);
    SimSetTouchState(-1, -1, 0);
    advance(200);
  }
  static void press(sample::Place p) {
    SimSetTouchState(p.x, p.y, 1);
    advance(150);
  }
  static void lift() {
    SimSetTouchState(-1, -1, 0);
    advance(150);
  }
  // Hard keys: simulation slots 8 and 14 carry the key numbers 8 and 9.
  static int slotOfKey(int key) {
    for (int i = 0; i < tw4800::firmware::kHardKeySlots; ++i)
      if (tw4800::firmware::kHardKeyCodeTable[i] == key) return i;
    return -1;
  }
  static void keyDown(int key) {
    SimSetHardkeyState(slotOfKey(key), 1);
    advance(150);
  }
  static void keyUp(int key) {
    SimSetHardkeyState(slotOfKey(key), 0);
    advance(150);
  }

  // Runs `body` on a task of its own inside the firmware (the kernel runs one task at a time)
  // and waits for it.
  static void onTask(std::function<void()> body) {
    static OS_TASK task;
    bool done = false;
    tw4800::kernel::CreateTask(&task, "probe", 60, [&] {
      body();
      done = true;
    });
    for (int i = 0; i < 50 && !done; ++i) tw4800::kernel::Advance(10);
    ASSERT_TRUE(done);
  }

  // A text block as the two-way driver reports it for `channel`.
  static void reportTwoWay(const char* text, unsigned channel) {
    auto* block = static_cast<char*>(MemAlloc(17));
    ASSERT_NE(block, nullptr);
    std::snprintf(block, 17, "%s", text);
    const tw4800::firmware::MainMail mail{tw4800::firmware::EvTwoWayRx,
                                          reinterpret_cast<std::uintptr_t>(block), channel, 0};
    ASSERT_EQ(OS_PutMailCond(SysMainMailbox(), &mail), 0);
  }

  static std::vector<std::uint8_t> frame() {
    std::vector<std::uint8_t> f(tw4800::gui::kWidth * tw4800::gui::kHeight);
    tw4800::gui::CopyFrame(f.data());
    return f;
  }
  static std::vector<tw4800::firmware::hooks::IrSend> irSends() { return tw4800::firmware::hooks::IrSends(); }
  static std::vector<tw4800::firmware::hooks::Beep> beeps() { return tw4800::firmware::hooks::Beeps(); }

  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  std::string commandLine_;
};

}  // namespace fwapp
