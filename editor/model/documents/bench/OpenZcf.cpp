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

#include "documents/testing/DocumentFixtures.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

namespace {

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
  // The two views a document needs; without a window they show nothing.
  FakeTree tree;
  FakePage page;
  CDocTW4800 doc;
  doc.AddView(&tree);
  doc.AddView(&page);
  const bool ok = doc.OnNewDocument() && doc.SetFileName(path) && doc.LoadFile();
  if (ok)
    std::printf("%d\n", doc.GetNrOfFolders());
  else
    std::fprintf(stderr, "%s: cannot open\n", path.c_str());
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
    TestHost host(app);
    tw4800::editor::SetDocHost(&host);
    rc = open(argv[1]);
    tw4800::editor::SetDocHost(nullptr);
  }
  std::error_code ec;
  fs::remove_all(app, ec);
  return rc;
}
