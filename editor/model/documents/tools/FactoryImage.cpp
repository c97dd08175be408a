// tw4800-factory-image <application folder>: writes the factory image TW4800/default.bin that
// the revert programs, by translating the configuration of a new document. A step of the
// installation (scripts/install-step.sh).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "TW4800_Translate.h"
#include "device/Communicator.h"
#include "documents/DocTW4800.h"
#include "documents/IPageViewTW4800.h"
#include "documents/ITreeViewTW4800.h"
#include "documents/OverviewBitmaps.h"
#include "files/Factory.h"
#include "model/Bitmap.h"
#include "model/DocHost.h"
#include "tw4800/paths.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the editor's shell: the application folder is the one given on the command line.
class InstallHost : public CDocHost {
 public:
  explicit InstallHost(fs::path app) : m_app(std::move(app)) {}
  fs::path GetApplicationPath() const override { return m_app; }

 private:
  fs::path m_app;
};

// A new document needs its two views; the tool has no window, so they do nothing.
class NoTree : public CView, public ITreeViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CTreeViewTW4800"; }
  void PopulateTree() override {}
  void PopulateHome() override {}
  void SelectRoot() override {}
  void CollapseAll() override {}
  void ExpandAll() override {}
};

// Both stubs report the class names of the editor's views instead of their own, so code that tells
// views apart by that name treats them as the real ones.
class NoPage : public CView, public IPageViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CScrollViewTW4800"; }
  void ClosePage(CFolderPage*) override {}
  void CloseAllPages() override {}
  int GetNrOfOpenPages() const override { return 0; }
};

// Exit code 2 means a wrong call; failures of the work itself give 1.
int usage() {
  std::fprintf(stderr, "usage: tw4800-factory-image <application folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Anything that begins with a dash is taken for an option, so a folder with such a name has to
  // be passed as "./-name".
  if (argc != 2 || argv[1][0] == '-') return usage();
  const fs::path app = fs::absolute(argv[1]);
  std::error_code ec;
  if (!fs::is_directory(app, ec)) {
    std::fprintf(stderr, "tw4800-factory-image: %s is no folder\n", app.c_str());
    return 1;
  }
  InstallHost host(app);
  // The host is a local of main and only its address is registered, so it is unregistered again
  // before main returns.
  tw4800::editor::SetDocHost(&host);
  tw4800::model::SetBitmapResourceLoader(tw4800::config::OverviewBitmapResource);

  // The XML and bitmaps of a new configuration, in a private folder of their own.
  const auto work = tw4800::paths::userTempDir() / ("factory-" + std::to_string(::getpid()));
  // Process ids are reused, so a killed run may have left a folder of this name.
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  const fs::path image = tw4800::device::FactoryImagePath();
  fs::create_directories(image.parent_path(), ec);
  // The translator writes into the work folder, not to the final place, so a failed translation
  // leaves an existing factory image as it was.
  const fs::path built = work / "default.bin";
  bool ok = false;
  {
    CDocTW4800 doc;
    NoTree tree;
    NoPage page;
    doc.AddView(&tree);
    doc.AddView(&page);
    if (doc.OnNewDocument()) {
      doc.GenerateDeviceOverview();
      CFactoryTW4800 factory;
      factory.SetWorkFolder(work.string());
      // Without an archive, the XML and bitmaps stay in the work folder, where the translator
      // reads them.
      if (factory.SaveArchitecture(&doc, false) != 1) {
        std::fprintf(stderr, "tw4800-factory-image: %s\n", factory.GetLastError().c_str());
      } else if (TW4800_Translate((work / "panelsmith.xml").string(), built.string(), 1, 0) != 1) {
        std::fprintf(stderr, "tw4800-factory-image: the translation failed\n");
      } else {
        ok = true;
      }
    }
    // The views were declared after the document and are destroyed before it, so they must be
    // detached first or the document would be left with dangling pointers.
    doc.RemoveView(&tree);
    doc.RemoveView(&page);
  }
  if (ok) {
    const auto bytes = tw4800::paths::readFile(built);
    // An empty result counts as a failure too, and the old image is replaced only by a complete
    // new one.
    ok = bytes && !bytes->empty() && tw4800::paths::writeFileAtomic(image, *bytes);
  }
  // Runs before the result is checked, so the work folder goes away after a failure as well.
  fs::remove_all(work, ec);
  tw4800::editor::SetDocHost(nullptr);
  if (!ok) {
    std::fprintf(stderr, "tw4800-factory-image: the factory image could not be written\n");
    return 1;
  }
  std::printf("tw4800-factory-image: %s\n", image.c_str());
  return 0;
}
