// Opens a configuration archive as the editor opens the file named on its command line, without
// a window: the archive's type and format version, a new document, its load. Prints the
// document's number of folders.
//   tw4800_open_zcf FILE.zcf
// The working folders lie in a private application folder that goes at the end.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "documents/DocTW4800.h"
#include "documents/IPageViewTW4800.h"
#include "documents/ITreeViewTW4800.h"
#include "files/Factory.h"
#include "model/DocHost.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;

namespace {

class Host : public CDocHost {
 public:
  explicit Host(fs::path app) : m_app(std::move(app)) {}
  bool HasMainFrame() const override { return true; }
  fs::path GetApplicationPath() const override { return m_app; }

 private:
  fs::path m_app;
};

// The two views a document needs; without a window they show nothing.
class TreeView : public CView, public ITreeViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CTreeViewTW4800"; }
  void PopulateTree() override {}
  void PopulateHome() override {}
  void SelectRoot() override {}
  void CollapseAll() override {}
  void ExpandAll() override {}
};

class PageView : public CView, public IPageViewTW4800 {
 public:
  const char* GetRuntimeClassName() const override { return "CScrollViewTW4800"; }
  void ClosePage(CFolderPage*) override {}
  void CloseAllPages() override {}
  int GetNrOfOpenPages() const override { return 0; }
};

int open(const std::string& path) {
  CFactory factory;
  if (factory.GetDocumentType(path) != 1) {
    std::fprintf(stderr, "%s: not a TW4800 configuration %s\n", path.c_str(),
                 factory.GetLastError().c_str());
    return 1;
  }
  if (factory.GetDocumentVersionMajor(path) != 1) {
    std::fprintf(stderr, "%s: another format version\n", path.c_str());
    return 1;
  }
  TreeView tree;
  PageView page;
  CDocTW4800 doc;
  doc.AddView(&tree);
  doc.AddView(&page);
  const bool ok = doc.OnNewDocument() && doc.SetFileName(path) && doc.LoadFile();
  if (ok) std::printf("%d\n", doc.GetNrOfFolders());
  else std::fprintf(stderr, "%s: cannot open\n", path.c_str());
  doc.RemoveView(&tree);
  doc.RemoveView(&page);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.zcf\n", argv[0]);
    return 2;
  }
  char tmpl[] = "/tmp/tw4800-open-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path app(tmpl);
  tw4800::ui::setHeadlessEcho(false);
  int rc = 0;
  {
    Host host(app);
    tw4800::editor::SetDocHost(&host);
    rc = open(argv[1]);
    tw4800::editor::SetDocHost(nullptr);
  }
  std::error_code ec;
  fs::remove_all(app, ec);
  return rc;
}
