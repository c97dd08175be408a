// Saving and opening a large configuration: 50 devices x 20 pages x 30 buttons, 500 distinct
// bitmaps. Both should stay well under one second.
#include <benchmark/benchmark.h>

#include "documents/testing/DocumentFixtures.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

namespace {

std::unique_ptr<Doc> largeDocument(const Env& env) {
  auto d = newDocument();
  std::vector<int> pool;
  for (int i = 0; i < 500; ++i) {
    const fs::path p = env / "src" / ("b" + std::to_string(i) + ".bmp");
    // The width carries i % 7 and the first byte i / 7, which together identify i. The last byte
    // alone would repeat from 256 on: 0 and 256 share it, but their first bytes are 0 and 36.
    writeText(p, makeBmp(20 + i % 7, 12, static_cast<unsigned char>(i / 7), static_cast<unsigned char>(i)));
    pool.push_back(d->doc->SetBitmap(p.string()));
  }
  int n = 0;
  for (int dev = 0; dev < 50; ++dev) {
    CFolderDevice* device = addDevice(**d, "Device" + std::to_string(dev), 20);
    for (int p = 0; p < 20; ++p) {
      for (int b = 0; b < 30; ++b, ++n) {
        // Three columns and ten rows: button 29 lands at x 60, y 108.
        CWidgetButton* button = addButton(device->GetFolder(p), "B" + std::to_string(b), b % 3 * 30, b / 3 * 12);
        // `n` runs on across pages and devices, so the 30000 buttons use each of the 500 bitmaps
        // 60 times.
        const int idx = pool[static_cast<size_t>(n % 500)];
        // The bitmap is shared by many buttons, so each use is counted here.
        d->doc->GetBitmap(idx)->IncreaseRef();
        button->SetBitmap(0, idx, d->doc->GetBitmapDimension(idx));
        auto* beep = new CActionBeep();
        beep->SetActionType(kActionBeep);
        beep->SetFrequency(1000);
        beep->SetDuration(5);
        button->AddAction(beep);
      }
    }
  }
  return d;
}

struct World {
  World() : doc(largeDocument(env)) { doc->doc->SetFileName((env / "large.zcf").string()); }
  // Must stay declared before `doc`, whose construction uses it; it is also destroyed after it.
  Env env;
  std::unique_ptr<Doc> doc;
};

World& world() {
  // Built on the first call, which both benchmarks make before their timed loop.
  static World w;
  return w;
}

void BM_SaveLargeConfiguration(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    if (!w.doc->doc->SaveFile(0)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveLargeConfiguration)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenLargeConfiguration(benchmark::State& state) {
  World& w = world();
  // Allows this benchmark to run alone: the archive is then saved first, outside the timing.
  if (!fs::exists(w.env / "large.zcf") && !w.doc->doc->SaveFile(0)) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto d = newDocument();
    d->doc->SetFileName((w.env / "large.zcf").string());
    if (!d->doc->LoadFile()) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(d->doc->GetNrOfFolders());
  }
}
BENCHMARK(BM_OpenLargeConfiguration)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
