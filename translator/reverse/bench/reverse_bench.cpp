// Reverse translation of the largest test image: a configuration that fills most of the
// device's 512 KB configuration area (20 device modules of 8 pages of 15 buttons with labels
// and action lists, and 60 full-screen bitmaps).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "image_builder.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/flash.h"
#include "tw4800/reverse_translate.h"

namespace {

using tw4800::testing::ImageBuilder;
namespace cf = tw4800::cf;

// Times `ReverseTranslate` from file to file on images made by `largestImage`, once as built and
// once with a relocation table added. The image is linked as it grows: bitmaps come first so that
// buttons can refer to their offsets, then the home module, then a chain of device modules. The
// default of 20 modules gives 2400 buttons. The relocation run uses 10 modules, leaving room for
// the table at the top of the 512 KB area.
std::vector<std::uint8_t> largestImage(int deviceModules = 20) {
  ImageBuilder b;
  b.segHeader("Bench 1.0");
  b.settings();
  std::vector<std::uint32_t> bitmaps;
  for (int i = 0; i < 60; ++i) {
    std::vector<std::uint8_t> px(100 * 160);
    // Cycles through the four greys; `i` shifts the start, so the pattern repeats every four
    // bitmaps.
    for (std::size_t k = 0; k < px.size(); ++k) px[k] = static_cast<std::uint8_t>((k * 7 + i) % 4);
    bitmaps.push_back(b.bitmap(100, 160, px));
  }
  const auto home = b.module(cf::kTypeHomeModule, b.label("Home"));
  // Offset 0 is the root record.
  b.w32(0, cf::CfRootRecord::kHomeModule, home);
  // Zero can stand for "no device yet" because the root occupies that offset.
  std::uint32_t prev = 0;
  for (int m = 0; m < deviceModules; ++m) {
    const auto dev = b.module(cf::kTypeDeviceModule, b.label("Device " + std::to_string(m)));
    b.w32(dev, cf::CfModuleRecord::kExtData, b.extData(1, 2, 3));
    if (prev == 0) {
      b.w32(0, cf::CfRootRecord::kDeviceModule, dev);
      // The first device is reachable in two ways, from the root and as the module after home;
      // later ones hang only from their predecessor.
      b.w32(home, cf::CfModuleRecord::kNext, dev);
    } else {
      b.w32(prev, cf::CfModuleRecord::kNext, dev);
    }
    prev = dev;
    for (int p = 0; p < 8; ++p) {
      std::vector<std::uint32_t> items;
      for (int i = 0; i < 15; ++i) {
        const std::uint8_t code[] = {100, 0x80, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8};
        const auto list = b.actionList({b.beep(2, 4000, 100), b.delay(200),
                                        b.blockAction(cf::kTypeIRCode, std::vector<std::uint8_t>(code, code + sizeof code))});
        const auto button = b.button(static_cast<std::uint8_t>(i * 6), static_cast<std::uint8_t>(p * 10),
                                     b.label(i % 2 ? "Vol+" : "Play"), list);
        // Neighbouring buttons take consecutive bitmaps, wrapping at 60. Indexes before wrapping
        // run from 0 to 173, or to 93 with 10 modules, so no bitmap is left unused.
        b.w32(button, cf::CfButtonRecord::kBitmapNormal, bitmaps[(m * 8 + p + i) % bitmaps.size()]);
        items.push_back(button);
      }
      b.page(dev, items);
    }
  }
  return b.finish();
}

void BM_ReverseLargestImage(benchmark::State& state) {
  tw4800::testing::TempFolder dir;
  const auto image = largestImage();
  const std::string in = dir.file("panelsmith.bin");
  tw4800::testing::writeBytes(in, image);
  const std::string out = dir.file("panelsmith.xml");
  for (auto _ : state) {
    // Zero means success.
    if (tw4800::ReverseTranslate(in, out) != 0) state.SkipWithError("reverse translation failed");
  }
  state.counters["image_bytes"] = static_cast<double>(image.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ReverseLargestImage)->Unit(benchmark::kMillisecond);

// An upload from a device that has appended many records: half the test image, then a
// relocation table of `state.range(0)` entries whose old addresses name no record of it.
void BM_ReverseWithRelocationTable(benchmark::State& state) {
  tw4800::testing::TempFolder dir;
  std::vector<std::uint8_t> image = largestImage(10);
  const auto entries = static_cast<std::uint32_t>(state.range(0));
  // Appended data begins at the sector after the one holding the image's end offset.
  const std::uint32_t appendStart = FlashSectorStart(FlashSectorOf(static_cast<std::uint32_t>(image.size())) + 1u);
  // The first table slot is the last eight bytes of the area; further entries go downwards.
  const std::uint32_t top = 0x80000 - 8;
  // New addresses advance by two bytes per entry and table slots by eight, towards each other.
  // 10000 entries need 20000 bytes below and 80000 above, and the two must not meet.
  if (appendStart + 2 * entries + 8 > top - 8 * entries) {
    state.SkipWithError("the table does not fit");
    return;
  }
  // The gap is filled with 0xFF, the state of erased flash.
  image.resize(0x80000, 0xFF);
  // Each slot holds the old address, then the new one. Entry 0 puts 1 at 0x7FFF8 and `appendStart`
  // at 0x7FFFC. The old addresses are odd.
  for (std::uint32_t i = 0; i < entries; ++i) {
    cf::writeU32(image.data(), top - 8 * i, 2 * i + 1);
    cf::writeU32(image.data(), top - 8 * i + 4, appendStart + 2 * i);
  }
  // One further slot carries the address just past the last entry's data, while its old-address
  // half stays 0xFFFFFFFF.
  cf::writeU32(image.data(), top - 8 * entries + 4, appendStart + 2 * entries);
  const std::string in = dir.file("panelsmith.bin");
  tw4800::testing::writeBytes(in, image);
  const std::string out = dir.file("panelsmith.xml");
  for (auto _ : state) {
    if (tw4800::ReverseTranslate(in, out) != 0) state.SkipWithError("reverse translation failed");
  }
}
// Zero entries give the baseline: the same 512 KB file without relocations, so the difference
// between runs is the cost of the table.
BENCHMARK(BM_ReverseWithRelocationTable)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
