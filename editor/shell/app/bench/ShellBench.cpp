// The editor's speed: start to first window (goal under 1 s), repaint of a page of 30 buttons
// (goal under 5 ms), and opening the large benchmark configuration (50 devices x 20 pages x
// 30 buttons, 500 bitmaps).
#include <benchmark/benchmark.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/PanelsmithApp.h"
#include "app/WndSplash.h"
#include "docview/DocTemplate.h"
#include "documents/testing/DocumentFixtures.h"
#include "editing/PageCanvas.h"
#include "editing/ViewPage.h"
#include "model/Action.h"
#include "model/Folder.h"
#include "model/Widget.h"
#include "tw4800/settings_store.h"
#include "tw4800/ui.h"
#include "views/FrameTW4800.h"
#include "views/ScrollViewTW4800.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

namespace {

// Builds a throwaway directory tree and points the process's XDG variables at it, so configuration
// and runtime files that follow those variables stay out of the user's own folders.
struct Folders {
  Folders() {
    // mkdtemp overwrites the XXXXXX in place, so it needs this writable string rather than a
    // temporary.
    std::string pattern = (fs::temp_directory_path() / "tw4800-shell-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    app = root / "app";
    fs::create_directories(app / "DATA");
    fs::create_directories(root / "config");
    fs::create_directories(root / "run");
    ::chmod((root / "run").c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    // The store is created after the variables are set; created earlier, it could look up the
    // user's real configuration folder.
    tw4800::SettingsStore store;
    store.writeDword("Log Level", 0, true);
    store.writeDword("Welcome", 0, true);
    store.writeDword("Show Grid", 1, true);
    store.writeDword("Show Border", 1, true);
    store.writeDword("Grid Columns", 4, true);
    store.writeDword("Grid Rows", 6, true);
    store.writeDword("Border Margin", 4, true);
  }
  ~Folders() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root, app;
};

// The tree is made on the first call and removed at program exit. The benchmarks call this before
// InitInstance so that the environment is already in place.
Folders& folders() {
  static Folders f;
  return f;
}

// QApplication keeps references to argc and argv, hence the statics. The platform must be chosen
// before construction, and the object is never deleted, so it is not torn down among the other
// statics.
QApplication& qapp() {
  static int argc = 1;
  static char name[] = "shell_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tw4800::ui::setHeadlessEcho(false);
    return new QApplication(argc, argv);
  }();
  return *app;
}

CPanelsmithApp::Options options() {
  CPanelsmithApp::Options o;
  o.qtMessageBoxes = false;
  o.applicationPath = folders().app;
  o.showMaximized = false;
  return o;
}

// The large configuration, written once.
fs::path largeConfiguration() {
  static const fs::path file = [] {
    const fs::path out = folders().root / "large.zcf";
    Env env;
    auto d = newDocument();
    std::vector<int> pool;
    for (int i = 0; i < 500; ++i) {
      const fs::path p = env / ("b" + std::to_string(i) + ".bmp");
      // The pair i % 7 and i / 7 differs for each i, so no two calls get the same arguments
      // although the last one wraps at 256: 3 gives width 23 and 0, 259 gives width 20 and 37,
      // both ending in 3.
      writeText(p, makeBmp(20 + i % 7, 12, static_cast<unsigned char>(i / 7), static_cast<unsigned char>(i)));
      pool.push_back(d->doc->SetBitmap(p.string()));
    }
    // Counts across devices and pages, reaching 30000; with n % 500 each bitmap serves 60 buttons.
    int n = 0;
    for (int dev = 0; dev < 50; ++dev) {
      CFolderDevice* device = addDevice(**d, "Device" + std::to_string(dev), 20);
      for (int p = 0; p < 20; ++p)
        for (int b = 0; b < 30; ++b, ++n) {
          CWidgetButton* button = addButton(device->GetFolder(p), "B" + std::to_string(b), b % 3 * 30, b / 3 * 12);
          const int idx = pool[static_cast<size_t>(n % 500)];
          // Adds one reference per button that shares the bitmap, before the button takes the
          // index.
          d->doc->GetBitmap(idx)->IncreaseRef();
          button->SetBitmap(0, idx, d->doc->GetBitmapDimension(idx));
        }
    }
    d->doc->SetFileName(out.string());
    if (!d->doc->SaveFile(0)) std::abort();
    return out;
  }();
  return file;
}

void BM_StartToFirstWindow(benchmark::State& state) {
  qapp();
  folders();
  // The wait below needs splash and main window visible together; a splash that expired first
  // would leave it looping forever.
  CWndSplash::SetDuration(60000);
  for (auto _ : state) {
    auto app = std::make_unique<CPanelsmithApp>();
    if (!app->InitInstance(QStringList(), options())) {
      state.SkipWithError("start-up failed");
      break;
    }
    // The first window is the splash; the main window follows it at once.
    while (!(CWndSplash::Current() && CWndSplash::Current()->isVisible() && app->GetMainFrame()->isVisible()))
      QApplication::processEvents();
    QApplication::processEvents();
    // Shutdown is not timed, but must finish here because only one application object may exist at
    // a time.
    state.PauseTiming();
    app->ExitInstance();
    app.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RepaintPageOf30Buttons(benchmark::State& state) {
  qapp();
  folders();
  CWndSplash::SetDuration(1);
  CPanelsmithApp app;
  if (!app.InitInstance(QStringList{"/Embedding"}, options())) {
    state.SkipWithError("start-up failed");
    return;
  }
  app.GetMainFrame()->Commands().Execute(kCmdFileNew);
  auto* doc = dynamic_cast<CDocTW4800*>(app.GetDocTemplate()->GetDocuments().front());
  auto* device = new CFolderDevice();
  device->SetFolderType(kFolderDevice);
  device->SetFolderName("Bench");
  device->SetDimension(100, 129);
  doc->AddFolder(device);
  auto* page = new CFolderPage();
  page->SetFolderType(kFolderPage);
  page->SetFolderName("Thirty buttons");
  page->SetDimension(100, 129);
  page->SetMaxNrOfWidgets(50);
  device->AddFolder(page);
  const int face = doc->SetBitmap(141);
  for (int b = 0; b < 30; ++b) {
    auto* button = new CWidgetButton();
    button->SetWidgetType(kWidgetButton);
    button->SetLabel("Key" + std::to_string(b));
    button->SetFontSize(8);
    // Cells are 33 x 12 and buttons 32 x 11, leaving a gap of one. Button 29 sits at 66, 108 and
    // ends at 98, 119, inside the 100 x 129 page.
    button->SetPosition(b % 3 * 33, b / 3 * 12);
    button->SetDimension(32, 11);
    // Even buttons get the picture, 15 of 30; with a negative index the page has labels only.
    if (face >= 0 && b % 2 == 0) {
      doc->GetBitmap(face)->IncreaseRef();
      button->SetBitmap(0, face, CDimension());
      button->SetDimension(32, 11);
    }
    page->AddWidget(button);
  }
  auto* frame = dynamic_cast<CFrameTW4800*>(app.GetDocTemplate()->GetFrame(doc));
  frame->showMaximized();
  frame->Canvas()->OpenPage(page);
  // Delivers pending show and layout events before timing starts.
  QApplication::processEvents();
  QWidget* viewport = frame->Canvas()->viewport();
  for (auto _ : state) {
    // repaint() paints before it returns, whereas update() would only queue a request.
    viewport->repaint();
  }
  state.counters["buttons"] = page->GetNrOfWidgets();
  doc->SetModified(false);
  app.ExitInstance();
}
BENCHMARK(BM_RepaintPageOf30Buttons)->Unit(benchmark::kMillisecond);

void BM_OpenLargeConfiguration(benchmark::State& state) {
  qapp();
  folders();
  // Fetched before the loop, so generating the archive is not measured.
  const fs::path file = largeConfiguration();
  CWndSplash::SetDuration(1);
  CPanelsmithApp app;
  if (!app.InitInstance(QStringList{"/Embedding"}, options())) {
    state.SkipWithError("start-up failed");
    return;
  }
  for (auto _ : state) {
    if (app.GetMainFrame()->OpenFile(file.string(), false) != CMainFrame::OpenResult::Opened) {
      state.SkipWithError("open failed");
      break;
    }
    QApplication::processEvents();
    state.PauseTiming();
    // OpenFile merely brings an already open archive to the front, so without this close later
    // iterations would not measure loading.
    for (CDocBase* d : app.GetDocTemplate()->GetDocuments()) app.GetDocTemplate()->CloseDocument(d);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  app.ExitInstance();
}
BENCHMARK(BM_OpenLargeConfiguration)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
