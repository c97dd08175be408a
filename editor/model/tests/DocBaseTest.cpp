#include <gtest/gtest.h>

#include <memory>

#include "model/DocBase.h"
#include "model/testing/ModelFixtures.h"
#include "tw4800/ui.h"

using namespace model_test;
namespace ui = tw4800::ui;

namespace {

// PostClose just counts and destroys nothing, so a test can still look at the frame after the
// document has asked it to close.
struct FakeFrame : CFrame {
  void PostClose() override { ++closes; }
  void OnTitleChanged(const std::string& t) override { title = t; }
  int closes = 0;
  std::string title;
};

// Keeps each hint it receives, which lets a test tell an update that was skipped from one that
// arrived.
struct FakeView : CView {
  explicit FakeView(CFrame* f) : frame(f) {}
  CFrame* GetParentFrame() const override { return frame; }
  void OnUpdate(CView*, long hint, void*) override { hints.push_back(hint); }
  CFrame* frame;
  std::vector<long> hints;
};

// The pointers in destroyed belong to documents that are going away, so they may be compared but
// not followed.
struct FakeHost : CDocHost {
  bool HasMainFrame() const override { return mainFrame; }
  void OnRecentFileSelect(unsigned id) override { recent.push_back(id); }
  void OnDocumentDestroyed(CDocBase* d) override { destroyed.push_back(d); }
  bool mainFrame = true;
  std::vector<unsigned> recent;
  std::vector<CDocBase*> destroyed;
};

class DocBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::setHeadlessEcho(false);
    ui::clearShown();
    tw4800::editor::SetDocHost(&host);
  }
  // Runs after the test body, so documents local to a test are destroyed while the host is still
  // installed and their notification arrives. The global pointer is then cleared before the host
  // member itself goes away. Clearing the answers keeps unused ones from leaking into the next
  // test.
  void TearDown() override {
    ui::scriptAnswers({});
    tw4800::editor::SetDocHost(nullptr);
  }
  FakeHost host;
};

TEST_F(DocBaseTest, TitleFollowsFileNameAndModifiedState) {
  TestDoc doc;
  FakeFrame frame;
  FakeView view(&frame);
  // The view is attached before OnNewDocument, because the new title reaches the frame through the
  // document's views.
  doc.AddView(&view);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.GetFileName(), "Untitled");
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [Untitled]");
  EXPECT_EQ(frame.title, "TW4800 - [Untitled]");
  doc.SetModified(true);
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [Untitled] *");
  // Setting the flag a second time must not add a second star.
  doc.SetModified(true);
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [Untitled] *");
  doc.SetModified(false);
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [Untitled]");
  EXPECT_FALSE(doc.GetModified());
}

// A Linux file name may hold "*": the mark follows the document's state, not the title text.
TEST_F(DocBaseTest, StarsInTheFileNameAreNotTheMark) {
  struct Case {
    const char* path;
    const char* title;
  };
  // The middle name ends in " *" just like a mark. Code that looked for the mark in the text would
  // take that file as modified or cut its name; instead the marked title has to be "TW4800 -
  // [config *] *".
  const Case cases[] = {
      {"/home/u/a*b.zcf", "TW4800 - [a*b.zcf]"},
      {"/home/u/config *", "TW4800 - [config *]"},
      {"*", "TW4800 - [*]"},
  };
  for (const Case& c : cases) {
    TestDoc doc;
    doc.SetFileName(c.path);
    EXPECT_EQ(doc.GetTitle(), c.title);
    doc.SetModified(false);
    EXPECT_EQ(doc.GetTitle(), c.title) << "unmarking a clean title must keep the name";
    doc.SetModified(true);
    EXPECT_EQ(doc.GetTitle(), std::string(c.title) + " *") << "a name with * still gets the mark";
    doc.SetModified(false);
    EXPECT_EQ(doc.GetTitle(), c.title);
  }
}

TEST_F(DocBaseTest, FileNameLengthAndSeparators) {
  TestDoc doc;
  doc.SetFileName("first.zcf");
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [first.zcf]");
  EXPECT_FALSE(doc.SetFileName(""));
  EXPECT_EQ(doc.GetFileName(), "first.zcf");
  // The limit is 260 characters including the slash: this path has 261 and is refused, while the
  // one with 259 letters has exactly 260 and is accepted. A refused name, like an empty one,
  // leaves both the old name and the title in place.
  EXPECT_FALSE(doc.SetFileName("/" + std::string(260, 'x')));
  EXPECT_EQ(doc.GetFileName(), "first.zcf");
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [first.zcf]");
  const std::string exactly = "/" + std::string(259, 'y');
  EXPECT_TRUE(doc.SetFileName(exactly));
  EXPECT_EQ(doc.GetFileName(), exactly);
  // Backslashes count as separators too, so the title of a Windows path shows just its last part.
  doc.SetFileName("C:\\configs\\tv.zcf");
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [tv.zcf]");
  doc.SetFileName("/srv/a\\b/room.zcf");
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [room.zcf]");
}

TEST_F(DocBaseTest, TitleKeepsTheMarkOnANewNameWhileModified) {
  TestDoc doc;
  doc.SetFileName("a.zcf");
  doc.SetModified(true);
  doc.SetFileName("b.zcf");  // a failed Save As leaves the document modified
  EXPECT_EQ(doc.GetTitle(), "TW4800 - [b.zcf] *");
}

// Failed lookups return ordinary values rather than errors. GetNomColor and GetNomFont give 0 for
// an unknown value, which is also the index of the first entry, so callers cannot tell the two
// apart by the result. GetColor and GetFontSize give 0 outside the table, and a missing GID gives
// an empty name and number 0.
TEST_F(DocBaseTest, Tables) {
  TestDoc doc;
  for (COLORREF c : {0x000000u, 0x555555u, 0xAAAAAAu, 0xFFFFFFu}) doc.AddColor(c);
  EXPECT_EQ(doc.GetColor(-1), 0u);
  EXPECT_EQ(doc.GetColor(4), 0u);
  EXPECT_EQ(doc.GetColor(2), 0xAAAAAAu);
  EXPECT_EQ(doc.GetNomColor(0xFFFFFF), 3);
  EXPECT_EQ(doc.GetNomColor(0x123456), 0);
  for (int f : {8, 10, 12}) doc.AddFont(f);
  EXPECT_EQ(doc.GetNomFont(12), 2);
  EXPECT_EQ(doc.GetNomFont(13), 0);
  // Three fonts occupy 0 to 2, so 3 is the first index past the end.
  EXPECT_EQ(doc.GetFontSize(3), 0);
  CGID g;
  g.SetName("Home");
  g.SetGID(1025);
  EXPECT_EQ(doc.AddGID(g), 0);
  EXPECT_EQ(doc.GetGIDName(1025), "Home");
  EXPECT_EQ(doc.GetGIDName(7), "");
  EXPECT_EQ(doc.GetGID(-1).GetName(), "");
  EXPECT_EQ(doc.GetGID(-1).GetGID(), 0);
  doc.RemoveAllColors();
  doc.RemoveAllFonts();
  doc.RemoveAllGIDs();
  EXPECT_EQ(doc.GetNrOfColors() + doc.GetNrOfFonts() + doc.GetNrOfGIDs(), 0);
  EXPECT_EQ(doc.GetPalette(), nullptr);
}

TEST_F(DocBaseTest, CloseCommand) {
  struct Case {
    const char* what;
    bool modified;
    std::vector<int> answers;
    bool saveResult;
    int boxes, saves, closes;
    bool modifiedAfter;
  };
  // Each row lists the preset state and answer, then the expected number of boxes, saves and
  // closes. Answering No closes the document and clears its modified flag. A failed save after Yes
  // behaves like Cancel: nothing closes and the changes stay marked.
  const Case cases[] = {
      {"unmodified", false, {}, true, 0, 0, 1, false},
      {"Yes, saved", true, {ui::kYes}, true, 1, 1, 1, false},
      {"Yes, save failed", true, {ui::kYes}, false, 1, 1, 0, true},
      {"No", true, {ui::kNo}, true, 1, 0, 1, false},
      {"Cancel", true, {ui::kCancel}, true, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    // The list of shown messages is global, so it is emptied for each case before the boxes are
    // counted.
    ui::clearShown();
    TestDoc doc;
    FakeFrame frame, second;
    FakeView v1(&frame), v2(&second);
    doc.AddView(&v1);
    doc.AddView(&v2);
    doc.OnNewDocument();
    doc.saveResult = c.saveResult;
    // Set after OnNewDocument, so that starting a new document cannot overwrite the state that the
    // case asks for.
    doc.SetModified(c.modified);
    ui::scriptAnswers(c.answers);
    doc.OnFileClose();
    const auto shown = ui::shownMessages();
    EXPECT_EQ(static_cast<int>(shown.size()), c.boxes) << c.what;
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].text, "Do you want to save the changes you made to Untitled?") << c.what;
      EXPECT_EQ(shown[0].buttons, ui::Buttons::YesNoCancel) << c.what;
    }
    EXPECT_EQ(doc.saveCalls, c.saves) << c.what;
    // The mode is checked just when a save took place, as it has no meaning otherwise.
    if (c.saves) {
      EXPECT_EQ(doc.lastSaveMode, 0) << c.what;
    }
    EXPECT_EQ(frame.closes, c.closes) << c.what;
    EXPECT_EQ(second.closes, 0) << c.what << ": only the first view's frame closes";
    EXPECT_EQ(doc.GetModified(), c.modifiedAfter) << c.what;
  }
}

// Here the frame asks whether it may close, and the document answers with a bool instead of
// closing anything itself. The last case has changes but no answer queued, and an unanswered
// question must keep the window open.
TEST_F(DocBaseTest, CloseRequestFromFrame) {
  struct Case {
    bool modified;
    std::vector<int> answers;
    bool saveResult;
    bool mayClose;
  };
  const Case cases[] = {{false, {}, true, true},          {true, {ui::kYes}, true, true},
                        {true, {ui::kYes}, false, false}, {true, {ui::kNo}, true, true},
                        {true, {ui::kCancel}, true, false}, {true, {}, true, false}};
  for (const Case& c : cases) {
    TestDoc doc;
    doc.SetFileName("/tmp/x.zcf");
    doc.SetModified(c.modified);
    doc.saveResult = c.saveResult;
    ui::scriptAnswers(c.answers);
    EXPECT_EQ(doc.OnFileCloseFromFrame(), c.mayClose);
  }
}

TEST_F(DocBaseTest, SaveQuestionShowsTheNameAsText) {
  TestDoc doc;
  // The single byte E9 has to reach the message box as the UTF-8 pair C3 A9, and %s has to stay as
  // typed, so the name must not be used as part of a format string. Each hex escape ends where it
  // should because the next character is not a hex digit.
  doc.SetFileName("/tmp/100%s \xE9t\xE9.zcf");  // Windows-1252 bytes and a printf sequence
  doc.SetModified(true);
  ui::clearShown();
  ui::scriptAnswers({ui::kCancel});
  EXPECT_FALSE(doc.OnFileCloseFromFrame());
  const auto shown = ui::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Do you want to save the changes you made to /tmp/100%s \xC3\xA9t\xC3\xA9.zcf?");
}

TEST_F(DocBaseTest, RecentFilesGoToTheMainFrame) {
  TestDoc doc;
  // The accepted numbers run from 57616 to 57631, sixteen entries, and 57632 is the first one past
  // them. The later 57617 is in range but is dropped because the host has no main frame by then.
  doc.OnRecentFileSelect(57616);
  doc.OnRecentFileSelect(57631);
  doc.OnRecentFileSelect(57632);
  host.mainFrame = false;
  doc.OnRecentFileSelect(57617);
  EXPECT_EQ(host.recent, (std::vector<unsigned>{57616, 57631}));
}

TEST_F(DocBaseTest, DestructionTellsTheHost) {
  auto* doc = new TestDoc;
  // Gives the document content to tear down, which must still end in exactly one notification.
  // After the delete, the pointer is used for comparison alone.
  AddDevice(*doc, "TV", 1, 1);
  delete doc;
  ASSERT_EQ(host.destroyed.size(), 1u);
  EXPECT_EQ(host.destroyed[0], doc);
}

TEST_F(DocBaseTest, UpdateAllViewsSkipsTheSender) {
  TestDoc doc;
  FakeFrame f;
  FakeView a(&f), b(&f);
  doc.AddView(&a);
  doc.AddView(&b);
  // The sender is left out because it made the change itself. The hint value passes through to the
  // other views unchanged.
  doc.UpdateAllViews(&a, 103);
  EXPECT_TRUE(a.hints.empty());
  EXPECT_EQ(b.hints, (std::vector<long>{103}));
  doc.RemoveView(&b);
  EXPECT_EQ(b.GetDocument(), nullptr);
  EXPECT_EQ(doc.GetViews().size(), 1u);
}

TEST_F(DocBaseTest, ProgressText) {
  TestDoc doc;
  EXPECT_EQ(doc.GetProgressText(), "");
  doc.SetProgressText("Translating...");
  EXPECT_EQ(doc.GetProgressText(), "Translating...");
}

// Folders are created with new and handed over; the test deletes none of them. Null is refused by
// both ways of adding.
TEST_F(DocBaseTest, FoldersAndPool) {
  TestDoc doc;
  EXPECT_EQ(doc.AddFolder(nullptr), -1);
  EXPECT_FALSE(doc.InserFolderAt(0, nullptr));
  auto* home = new CFolderHome;
  home->SetFolderType(kFolderHome);
  auto* dev = new CFolderDevice;
  dev->SetFolderType(kFolderDevice);
  EXPECT_EQ(doc.AddFolder(dev), 0);
  // Inserting at 0 moves the device folder to index 1, which is the one removed later, so dev must
  // not be used after that. Joining the document also sets the folder's document pointer and fills
  // in its 20 hard keys.
  EXPECT_TRUE(doc.InserFolderAt(0, home));
  EXPECT_EQ(doc.GetFolder(0), home);
  EXPECT_EQ(home->GetDocument(), &doc);
  EXPECT_EQ(home->GetNrOfHardkeys(), 20);
  EXPECT_EQ(doc.GetFolder(2), nullptr);
  EXPECT_FALSE(doc.RemoveFolder(2));
  EXPECT_TRUE(doc.RemoveFolder(1));
  EXPECT_EQ(doc.GetNrOfFolders(), 1);
  EXPECT_EQ(doc.GetBitmap(0), nullptr);
  EXPECT_EQ(doc.GetBitmapDimension(0).GetWidth(), -1);
  EXPECT_FALSE(doc.RemoveBitmap(0));
}

}  // namespace

namespace {

// Uses no fixture, so no host is installed and the documents here must be destroyed without one.
TEST(DocView, ViewsAndDocumentsDetachEitherWay) {
  FakeFrame f;
  // Created outside the block so that it outlives both documents. The frame is declared earlier
  // still, because the view points to it.
  auto view = std::make_unique<FakeView>(&f);
  {
    TestDoc doc;
    doc.AddView(view.get());
    doc.AddView(view.get());  // once only
    EXPECT_EQ(doc.GetViews().size(), 1u);
    TestDoc other;
    other.AddView(view.get());  // a view belongs to one document
    EXPECT_TRUE(doc.GetViews().empty());
    EXPECT_EQ(view->GetDocument(), &other);
    auto* gone = new FakeView(&f);
    other.AddView(gone);
    delete gone;  // a destroyed view leaves its document
    EXPECT_EQ(other.GetViews().size(), 1u);
  }
  // A pointer left behind here would lead the view's destructor to a document that no longer
  // exists.
  EXPECT_EQ(view->GetDocument(), nullptr);  // a destroyed document leaves its views
}

}  // namespace
