// Costs of the pool's duplicate search and of link clearing on large configurations.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "model/DocBase.h"
#include "model/testing/ModelFixtures.h"

using namespace model_test;

namespace {

// Adding a bitmap to a pool of n bitmaps of the same size and depth: every entry costs a pixel
// comparison, the worst case of the search.
void BM_PoolAddAmongEqualSizes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i <= n; ++i) {
    Picture p = Pattern(96, 18, 4);
    p[17][95] = {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 7};
    files.push_back(dir.write("b" + std::to_string(i) + ".bmp", MakeBmp(p, 24)));
  }
  CBitmapSet pool;
  for (int i = 0; i < n; ++i) pool.AddBitmap(files[size_t(i)]);
  for (auto _ : state) {
    const int index = pool.AddBitmap(files[size_t(n)]);
    pool.RemoveBitmap(index);
    state.PauseTiming();
    pool.RemoveAllBitmaps();
    for (int i = 0; i < n; ++i) pool.AddBitmap(files[size_t(i)]);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PoolAddAmongEqualSizes)->Arg(16)->Arg(128);

// d devices x 10 pages x 20 buttons; the first `linked` buttons of every page hold one link
// each, to the next button of the same page of the next device.
std::vector<CFolderDevice*> LinkedDevices(TestDoc& doc, int devices, int linked) {
  std::vector<CFolderDevice*> all;
  for (int d = 0; d < devices; ++d) all.push_back(AddDevice(doc, "D" + std::to_string(d), 10, 20));
  for (int d = 0; d < devices; ++d)
    for (int p = 0; p < 10; ++p)
      for (int b = 0; b < linked; ++b) {
        CFolderDevice* to = all[size_t((d + 1) % devices)];
        AddButtonLink(Button(all[size_t(d)], p, b), to, Page(to, p), Button(to, p, (b + 1) % 20));
      }
  return all;
}

// Clearing the links of one button in a configuration of d devices x 10 pages x 20 buttons,
// every button holding one link.
void BM_ClearLinksOfAButton(benchmark::State& state) {
  TestDoc doc;
  const std::vector<CFolderDevice*> all = LinkedDevices(doc, static_cast<int>(state.range(0)), 20);
  const int devices = static_cast<int>(all.size());
  CWidgetButton* target = Button(all[0], 0, 0);
  for (auto _ : state) {
    target->ClearLinks(all[0], Page(all[0], 0));
    state.PauseTiming();
    CFolderDevice* from = all[size_t(devices - 1)];
    AddButtonLink(Button(from, 0, 19), all[0], Page(all[0], 0), target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClearLinksOfAButton)->Arg(5)->Arg(20);

// Deleting an unlinked button (and putting it back) in a configuration of d devices x 10 pages
// x 20 buttons, every button holding one link: the document is not scanned, so the cost does
// not grow with d.
void BM_DeleteUnlinkedButton(benchmark::State& state) {
  TestDoc doc;
  const std::vector<CFolderDevice*> all = LinkedDevices(doc, static_cast<int>(state.range(0)), 19);
  CFolderPage* page = Page(all[0], 0);  // its button 0 is linked by nobody
  for (auto _ : state) {
    auto* spare = new CWidgetButton;
    spare->SetWidgetType(kWidgetButton);
    page->AddWidget(spare);
    page->RemoveWidget(page->GetNrOfWidgets() - 1);
  }
}
BENCHMARK(BM_DeleteUnlinkedButton)->Arg(5)->Arg(20);

// Removing a linked device folder (clearing the aliases that name it first).
void BM_RemoveLinkedDevice(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TestDoc doc;
    std::vector<CFolderDevice*> all;
    for (int d = 0; d < 10; ++d) all.push_back(AddDevice(doc, "D" + std::to_string(d), 10, 20));
    for (int d = 1; d < 10; ++d)
      for (int p = 0; p < 10; ++p) AddJump(Button(all[size_t(d)], p, 0), all[0], Page(all[0], p));
    state.ResumeTiming();
    doc.RemoveFolder(0);
  }
}
BENCHMARK(BM_RemoveLinkedDevice);

}  // namespace
