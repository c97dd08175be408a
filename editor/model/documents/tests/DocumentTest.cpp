// The TW4800 edition document: new contents, saving, loading, and the enabling rules.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "documents/testing/DocumentFixtures.h"
#include "tw4800/ui.h"

namespace fs = std::filesystem;
using namespace tw4800::config::test;

// Runs CDocTW4800 against a fake host and fake views, and judges it by return values, the modified
// mark and what is on disk. Each test makes its own Env, whose host answers the save prompt with
// saveAnswer and records prompts, recent files and status texts. SaveFile(0) writes under the
// current name and asks when the document is untitled; SaveFile(1) asks first. The message list of
// tw4800::ui lies outside Env, so a test that counts messages clears it itself.
TEST(DocTW4800, NewDocument) {
  Env env;
  auto d = newDocument();
  CDocTW4800& doc = **d;
  ASSERT_EQ(doc.GetNrOfFolders(), 1);
  CFolder* home = doc.GetFolder(0);
  EXPECT_EQ(home->GetFolderType(), 0);
  EXPECT_EQ(home->GetFolderName(), "Home");
  EXPECT_EQ(home->GetDimension().GetWidth(), 100);
  EXPECT_EQ(home->GetDimension().GetHeight(), 160);
  EXPECT_EQ(home->GetNrOfHardkeys(), 20);
  ASSERT_EQ(home->GetNrOfFolders(), 1);
  auto* page = static_cast<CFolderPage*>(home->GetFolder(0));
  EXPECT_EQ(page->GetFolderName(), "Device Overview");
  EXPECT_EQ(page->GetDimension().GetHeight(), 129);
  EXPECT_EQ(page->GetMaxNrOfWidgets(), 50);
  EXPECT_EQ(doc.GetSysProps().GetCCFSettings().GetBackLightTimeOut(), 4);
  EXPECT_EQ(doc.GetSysProps().GetCCFSettings().GetLCDTimeOut(), 10);
  EXPECT_EQ(doc.GetNrOfColors(), 4);
  EXPECT_EQ(doc.GetColor(1), 0x555555u);
  EXPECT_EQ(doc.GetNrOfFonts(), 3);
  EXPECT_EQ(doc.GetFontSize(2), 12);
  EXPECT_EQ(doc.GetNrOfGIDs(), 9);
  EXPECT_EQ(doc.GetGIDName(0xC01), "Status-Mode");
  EXPECT_EQ(doc.GetDSN(), "ODBC;UID=Admin;PWD=48rT7Hm3;DSN=TW4800DAT");
  ASSERT_NE(doc.GetPalette(), nullptr);
  EXPECT_EQ(doc.GetPalette()->entries.size(), 4u);
  EXPECT_FALSE(doc.GetModified());
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [Untitled]");
}

TEST(DocTW4800, NewDocumentNeedsBothViews) {
  Env env;
  CDocTW4800 doc;
  FakeTree tree;
  doc.AddView(&tree);
  // With the tree alone attached OnNewDocument fails, so a caller has to add the page view as well
  // before asking for new contents.
  EXPECT_FALSE(doc.OnNewDocument());
  doc.RemoveView(&tree);
}

TEST(DocTW4800, SaveAsksForANameWhenUntitled) {
  Env env;
  auto d = newDocument();
  // Cancel: nothing changes.
  EXPECT_FALSE(d->doc->SaveFile(0));
  // No saveAnswer has been set yet, which the host treats as a cancel: the prompt is recorded, but
  // SaveFile returns false and the name stays.
  ASSERT_EQ(env.host.prompts.size(), 1u);
  EXPECT_EQ(env.host.prompts[0].initialName, "Unnamed");
  EXPECT_EQ(env.host.prompts[0].defaultExtension, "ZCF");
  EXPECT_EQ(d->doc->GetFileName(), "Untitled");
  // Ctrl+S on an untitled document: the dialog, and the file joins the recent-file list.
  env.host.saveAnswer = (env / "a.zcf").string();
  d->doc->SetModified(true);
  d->doc->OnFileSave();
  EXPECT_TRUE(fs::exists(env / "a.zcf"));
  EXPECT_FALSE(d->doc->GetModified());
  EXPECT_EQ(env.host.recent, (std::vector<std::string>{(env / "a.zcf").string()}));
  EXPECT_EQ(env.host.status, (std::vector<std::string>{"Saving...", "Ready"}));
  // Saving a titled document asks nothing and leaves the list; Save As asks and adds the file.
  d->doc->OnFileSave();
  // Still two prompts, the cancelled one and the one answered with a.zcf, so the save just made
  // did not ask.
  EXPECT_EQ(env.host.prompts.size(), 2u);
  EXPECT_EQ(env.host.recent.size(), 1u);
  env.host.saveAnswer = (env / "b.zcf").string();
  d->doc->OnFileSaveas();
  EXPECT_EQ(env.host.prompts.size(), 3u);
  EXPECT_EQ(env.host.recent, (std::vector<std::string>{(env / "a.zcf").string(), (env / "b.zcf").string()}));
}

// A refused Save As has to leave the old name, the modified mark and the old file as they were.
// The first save sets up a titled document, so there is an old name that could be written by
// mistake.
TEST(DocTW4800, SaveAsToARefusedNameSavesNothing) {
  Env env;
  auto d = newDocument();
  env.host.saveAnswer = (env / "a.zcf").string();
  ASSERT_TRUE(d->doc->SaveFile(0));
  const auto before = fs::last_write_time(env / "a.zcf");
  d->doc->SetModified(true);
  // The file name alone has 304 characters, so the limit is passed however short the folder's path
  // is.
  env.host.saveAnswer = (env / (std::string(300, 'x') + ".zcf")).string();  // over 260 characters
  EXPECT_FALSE(d->doc->SaveFile(1));
  EXPECT_EQ(d->doc->GetFileName(), (env / "a.zcf").string());
  EXPECT_TRUE(d->doc->GetModified());
  EXPECT_EQ(fs::last_write_time(env / "a.zcf"), before);  // not written under the old name
}

// Where the editor writes its own files in the working folders no document is saved: the save
// says so and writes nothing, by Save As and by Save. A configuration named "panelsmith.zcf" in
// DATA, or anywhere below a working folder's own files, is the user's.
TEST(DocTW4800, SavesWhereTheEditorWritesItsOwnFilesAreRefused) {
  Env env;
  const fs::path data = env.data(), upload = env.app() / "DATA_UPLOAD";
  fs::create_directories(env / "links");
  // The link's target is not created. fs::exists follows links, so the check below that nothing
  // exists at the link also shows that nothing was written through it.
  fs::create_symlink(data / "panelsmith.bin", env / "links" / "image.zcf");
  struct Case {
    fs::path path;
    bool refused;
  };
  const Case cases[] = {
      {data / "panelsmith.xml", true},
      {data / "PANELSMITH.CF", true},
      {data / "panelsmith.bin", true},
      {data / "Bitmaps", true},
      {data / "Bitmaps" / "Bitmap_id3.bmp", true},
      {upload / "panelsmith.zcf", true},
      {upload / "panelsmith.xml", true},
      {data / "." / "panelsmith.cf", true},
      {env / "links" / "image.zcf", true},  // a link to one of them
      {data / "panelsmith.zcf", false},
      {data / "Panelsmith.zcf", false},
      {data / "mine.zcf", false},
      {data / "Other" / "panelsmith.xml", false},
      {upload / "theirs.zcf", false},
      {env / "panelsmith.xml", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path.string());
    // Messages outlast the document and the loop pass; without this the count of exactly one
    // message would fail from the second refused case on.
    tw4800::ui::clearShown();
    // The parent folder is made first, so that a refusal cannot come from a missing folder and the
    // allowed cases have somewhere to write.
    fs::create_directories(k.path.parent_path());
    auto d = newDocument();
    d->doc->SetModified(true);
    env.host.saveAnswer = k.path.string();
    EXPECT_EQ(d->doc->SaveFile(1), !k.refused);
    EXPECT_EQ(fs::exists(k.path), !k.refused);
    // The mark was set before the save: a successful save clears it, a refused one must leave it
    // set.
    EXPECT_EQ(d->doc->GetModified(), k.refused);
    EXPECT_EQ(d->doc->GetFileName(), k.refused ? "Untitled" : k.path.string());
    if (k.refused) {
      ASSERT_EQ(tw4800::ui::shownMessages().size(), 1u);
      EXPECT_NE(tw4800::ui::shownMessages()[0].text.find(k.path.string()), std::string::npos);
      // Save to a name set some other way is refused as well.
      ASSERT_TRUE(d->doc->SetFileName(k.path.string()));
      EXPECT_FALSE(d->doc->SaveFile(0));
      EXPECT_FALSE(fs::exists(k.path));
    } else {
      EXPECT_TRUE(tw4800::ui::shownMessages().empty());
      // Each accepted file is removed again, so the next case starts without it, even where two
      // names differ in case alone.
      fs::remove(k.path);
    }
  }
}

TEST(DocTW4800, FailedSaveKeepsThePreviousArchiveAndTheMark) {
  Env env;
  auto d = newDocument();
  d->doc->SetFileName((env / "keep.zcf").string());
  ASSERT_TRUE(d->doc->SaveFile(0));
  const std::string before = readText(env / "keep.zcf");
  // The extra device makes the contents differ from what keep.zcf holds, so finding the same bytes
  // later shows that the old archive was not replaced.
  addDevice(**d, "TV", 1);
  d->doc->SetModified(true);

  // DATA cannot be made (a file stands in its place): no XML, nothing packed.
  fs::remove_all(env.data());
  writeText(env.data(), "in the way");
  EXPECT_FALSE(d->doc->SaveFile(0));
  EXPECT_TRUE(d->doc->GetModified());
  EXPECT_EQ(readText(env / "keep.zcf"), before);
  EXPECT_FALSE(tw4800::ui::shownMessages().empty());
  fs::remove(env.data());

  // The disk fills while the archive is written (a file size limit below its size): the old
  // archive stays whole.
  struct rlimit old {};
  // The limit holds for the whole process, so the old value is kept and put back after the save.
  getrlimit(RLIMIT_FSIZE, &old);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is ignored
  // the write fails with an error instead, and SaveFile can report it.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowering just the soft limit matters: it may be raised again up to the hard limit, while a
  // lowered hard limit could not be restored without privileges.
  small.rlim_cur = 1024;
  // The precondition of the trick: an archive no longer than 1024 bytes could fit under the limit,
  // and the save would then succeed.
  ASSERT_GT(before.size(), 1024u);
  setrlimit(RLIMIT_FSIZE, &small);
  // The result is stored and checked after the limit is restored, so that a failing check does not
  // write its own output under the limit.
  const bool saved = d->doc->SaveFile(0);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(readText(env / "keep.zcf") == before);
  // The file blocking DATA was removed above, so this save could make the folder again; the failed
  // save must leave no XML behind in it.
  EXPECT_TRUE(fs::is_empty(env.data()));
  EXPECT_TRUE(d->doc->GetModified());
}

TEST(DocTW4800, LoadFileNeedsTheMainFrame) {
  Env env;
  auto d = newDocument();
  d->doc->SetFileName((env / "a.zcf").string());
  ASSERT_TRUE(d->doc->SaveFile(0));
  auto e = newDocument();
  e->doc->SetFileName((env / "a.zcf").string());
  env.host.mainFrame = false;
  EXPECT_FALSE(e->doc->LoadFile());
  env.host.mainFrame = true;
  EXPECT_TRUE(e->doc->LoadFile());
  // LoadFile was called twice but the tree was filled once, so the call without a main frame
  // stopped before it reached the view.
  EXPECT_EQ(e->tree.populated, 1);
  EXPECT_EQ(e->tree.roots, 2);
}

TEST(DocTW4800, EnablingRules) {
  Env env;
  auto d = newDocument();
  // Selection and clipboard are passed as numbers. Some rows differ in one value to show what
  // decides: paste on 103 is off with clipboard -1 and on with 0, and inserting a page on 104 goes
  // off once holdsHome is set.
  struct Case {
    unsigned command;
    int selection;
    int clipboard;
    bool holdsHome;
    bool enabled;
  };
  const Case cases[] = {
      {kCmdInsertDevice, 101, -1, false, true},  {kCmdInsertDevice, 105, -1, false, true},
      {kCmdInsertDevice, 2, -1, false, false},   {kCmdInsertPage, 102, -1, false, true},
      {kCmdInsertPage, 104, -1, false, true},    {kCmdInsertPage, 104, -1, true, false},
      {kCmdInsertPage, 103, -1, false, false},   {kCmdEditCopy, 2, -1, false, true},
      {kCmdEditCut, 103, -1, false, false},      {kCmdEditDelete, 102, -1, false, true},
      {kCmdEditLabel, 101, -1, false, true},     {kCmdEditLabel, 4, -1, false, false},
      {kCmdEditPaste, 101, -1, false, true},     {kCmdEditPaste, 102, -1, false, true},
      {kCmdEditPaste, 104, -1, false, true},     {kCmdEditPaste, 103, -1, false, false},
      {kCmdEditPaste, 103, 0, false, true},      {kCmdEditPaste, 105, 0, false, true},
      {kCmdEditPaste, 4, 2, false, true},        {kCmdEditPaste, 4, 1, false, false},
      {kCmdEditPaste, 101, 2, false, false},     {kCmdViewOpenPage, 105, -1, false, true},
      {kCmdViewOpenPage, 102, -1, false, false}, {kCmdToolsDefBrand, 102, -1, false, true},
      {kCmdInsertButton, 5, -1, false, true},    {kCmdInsertButton, 6, -1, false, false},
      {kCmdInsertActionIrcode, 2, -1, false, true}, {kCmdToolsRevert, 0, -1, false, true},
      {kCmdToolsCenterHorz, 2, -1, false, true}, {kCmdToolsCenterVert, 101, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " on " + std::to_string(c.selection));
    EXPECT_EQ(d->doc->OnUpdateCommand(c.command, {c.selection, c.clipboard, c.holdsHome}), c.enabled);
  }
  // This command follows the number of open pages in the page view, not the selection: it is off
  // at first and on once open is 1.
  EXPECT_EQ(d->doc->OnUpdateCommand(kCmdViewCloseAllPages, {}), false);
  d->page.open = 1;
  EXPECT_EQ(d->doc->OnUpdateCommand(kCmdViewCloseAllPages, {}), true);
  // An unknown command gives nullopt rather than false, so a caller can tell a command the
  // document does not handle from one that is disabled.
  EXPECT_EQ(d->doc->OnUpdateCommand(12345, {}), std::nullopt);
}
