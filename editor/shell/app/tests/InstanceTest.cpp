// One editor per user: a second start hands its file to the first and ends; two started
// together leave exactly one running.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <QtCore/QProcess>
#include <QtTest/QTest>

#include "ShellFixture.h"
#include "app/CommandTable.h"
#include "app/InstanceGuard.h"
#include "app/MDIBackground.h"
#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "documents/DocTW4800.h"
#include "editing/ViewPage.h"
#include "tw4800/testing/TempFolder.h"
#include "tw4800/ui.h"
#include "views/FrameTW4800.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

QProcess* startEditor(const QStringList& args) {
  auto* p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p->setProcessEnvironment(env);
  p->setProgram(TW4800_SETUP_PATH);
  p->setArguments(args);
  p->start();
  return p;
}

}  // namespace

TEST(InstanceProtocol, AnyAbsoluteFileNameTravelsAndNothingElseIsARequest) {
  EXPECT_EQ(CInstanceGuard::ParseRequest("raise\n"), std::string());
  EXPECT_EQ(CInstanceGuard::MakeRequest(""), "raise\n");
  for (const std::string& name : std::vector<std::string>{
           "/home/u/a b.zcf", "/tmp/\xc3\xa9.zcf", "/tmp/n\xffx.zcf", "/tmp/line\nbreak.zcf",
           "/tmp/%41 and \x01.zcf", "/" + std::string(4095, 'a')}) {
    SCOPED_TRACE(name.substr(0, 40));
    const QByteArray request = CInstanceGuard::MakeRequest(name);
    EXPECT_EQ(request.count('\n'), 1);
    EXPECT_EQ(CInstanceGuard::ParseRequest(request), name);
  }
  for (const QByteArray& bad : {QByteArray("raise"), QByteArray("open relative.zcf\n"),
                                QByteArray("open %2Fa\nopen %2Fb\n"), QByteArray("exec /bin/sh\n"),
                                QByteArray("open /a b\n"), QByteArray("open %2Fa%00b\n"),
                                QByteArray("open ") + QByteArray(5000, 'a') + "\n",
                                QByteArray("open %2F") + QByteArray(4096, 'a') + "\n"})
    EXPECT_FALSE(CInstanceGuard::ParseRequest(bad).has_value()) << bad.left(40).toStdString();
}

TEST_F(ShellTest, SecondStartHandsItsFileToTheFirstAndEnds) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path file = m_root / "handed over.zcf";
  ASSERT_TRUE(SaveNewConfiguration(file, 1, 1, 0));
  CloseDocument();
  ASSERT_TRUE(Documents().empty());

  std::unique_ptr<QProcess> second(startEditor({QString::fromStdString(file.string())}));
  // The first instance serves the request from its event loop while the second waits.
  QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20000);
  EXPECT_EQ(second->exitCode(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(Documents().size(), size_t(1), 5000);
  EXPECT_EQ(Documents()[0]->GetFileName(), file.string());
}

TEST_F(ShellTest, TwoStartedTogetherLeaveExactlyOne) {
  InstallSettings();
  std::unique_ptr<QProcess> a(startEditor({"/Embedding"}));
  std::unique_ptr<QProcess> b(startEditor({"/Embedding"}));
  ASSERT_TRUE(a->waitForStarted(10000));
  ASSERT_TRUE(b->waitForStarted(10000));
  // One of them ends on its own; the other keeps running.
  QTRY_VERIFY_WITH_TIMEOUT(a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning, 30000);
  QTest::qWait(1500);
  const int running = (a->state() != QProcess::NotRunning) + (b->state() != QProcess::NotRunning);
  EXPECT_EQ(running, 1);
  for (QProcess* p : {a.get(), b.get()})
    if (p->state() != QProcess::NotRunning) {
      p->terminate();
      if (!p->waitForFinished(10000)) p->kill();
      p->waitForFinished(5000);
    }
}

// A runtime folder that cannot be used is no other instance: the editor starts, with the guard
// in a private folder of the user's (a later start still hands over its file), or without it,
// and the trace log says so.
TEST_F(ShellTest, AnUnusableRuntimeFolderIsNoOtherInstance) {
  const fs::path notAFolder = m_root / "not a folder";
  tw4800::testing::writeText(notAFolder, "x");
  struct Case {
    const char* name;
    fs::path runtime, cache;
    fs::path folder;  // the guard's folder
    const char* note;
  };
  const Case cases[] = {
      {"missing", "/nonexistent/run", m_root / "cache", m_root / "cache" / "tw4800" / "run",
       "the folder /nonexistent/run/tw4800 cannot be used"},
      {"a file", notAFolder, m_root / "cache", m_root / "cache" / "tw4800" / "run",
       "cannot be used (Not a directory)"},
      {"neither",
       "/nonexistent/run",
       notAFolder,
       {},
       "the editor runs without the single-instance guard"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ::setenv("XDG_RUNTIME_DIR", k.runtime.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", k.cache.c_str(), 1);
    InstallSettings();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame().isVisible());
    if (!k.folder.empty()) {
      EXPECT_EQ(fs::status(k.folder).permissions() & fs::perms::all, fs::perms::owner_all);
      const fs::path file = m_root / "handed over.zcf";
      ASSERT_TRUE(SaveNewConfiguration(file, 1, 1, 0));
      CloseDocument();
      std::unique_ptr<QProcess> second(startEditor({QString::fromStdString(file.string())}));
      QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20000);
      QTRY_COMPARE_WITH_TIMEOUT(Documents().size(), size_t(1), 5000);
      CloseDocument();
    }
    Stop();
    const std::string log = tw4800::testing::readText(m_appDir / "TW4800Setup.log");
    EXPECT_NE(log.find(k.note), std::string::npos) << log;
    fs::remove(m_appDir / "TW4800Setup.log");
  }
  ::unsetenv("XDG_CACHE_HOME");
}

// The process id of TW4800Setup started with these arguments as bytes.
static pid_t spawnEditor(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(TW4800_SETUP_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, TW4800_SETUP_PATH, nullptr, nullptr, argv.data(), environ) == 0 ? pid
                                                                                           : -1;
}

// File names are bytes: one that is not UTF-8 or that holds a line feed opens from the command
// line and through the hand-over of a second start, and a UTF-8 name shows as it is spelled.
TEST_F(ShellTest, FileNamesOpenAsTheFileSystemSpellsThem) {
  ASSERT_TRUE(InstallAndStart());
  const std::vector<std::string> names = {"n\xffx.zcf", "line\nbreak.zcf", "sp ace \xc3\xa9.zcf"};
  for (const std::string& name : names) ASSERT_TRUE(SaveNewConfiguration(m_root / name, 1, 1, 0));
  Stop();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string file = (m_root / name).string();
    ASSERT_TRUE(StartWithBytes({file}));
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->GetFileName(), file);
    EXPECT_TRUE(tw4800::ui::shownMessages().empty());
    CloseDocument();
    // A second start hands the same name to this one.
    const pid_t second = spawnEditor({file});
    ASSERT_GT(second, 0);
    int status = -1;
    for (int i = 0; i < 400 && ::waitpid(second, &status, WNOHANG) == 0; ++i) QTest::qWait(50);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(Documents().size(), size_t(1), 5000);
    EXPECT_EQ(Documents()[0]->GetFileName(), file);
    if (name.rfind("sp ace", 0) == 0) {
      EXPECT_EQ(FrameOf(Documents()[0])->windowTitle(),
                QString::fromUtf8("TW4800 - [sp ace \u00e9.zcf]"));
    }
    Stop();
  }
}

// An editor that holds the lock but takes no request (it could not listen): a later start does
// not end as if it had handed over its file, it opens the file itself.
TEST_F(ShellTest, ASecondStartThatNobodyAnswersOpensTheFileItself) {
  InstallSettings();
  const fs::path file = m_root / "mine.zcf";
  ASSERT_TRUE(InstallAndStart());
  ASSERT_TRUE(SaveNewConfiguration(file, 1, 1, 0));
  Stop();
  const fs::path lock = m_root / "run" / "tw4800" / "TW4800edit_QDX_Instance.lock";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  {
    CInstanceGuard guard("TW4800edit_QDX_Instance");
    EXPECT_EQ(guard.Register(file.string(), 300), CInstanceGuard::Role::First);
    EXPECT_NE(guard.Note().find("takes no request"), std::string::npos) << guard.Note();
  }
  ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
  EXPECT_FALSE(m_app->WasSecondInstance());
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Documents()[0]->GetFileName(), file.string());
  Stop();
  ::close(fd);
}

// A path longer than the document takes (260 characters) opens nothing and is reported by its
// own name, from the command line and from a later start's hand-over; in particular no file
// named "Untitled" in the current folder opens in its place.
TEST_F(ShellTest, APathTooLongForTheDocumentIsReportedByName) {
  ASSERT_TRUE(InstallAndStart());
  const fs::path shortFile = m_root / "short.zcf";
  ASSERT_TRUE(SaveNewConfiguration(shortFile, 1, 1, 0));
  CloseDocument();
  fs::path folder = m_root;
  while (folder.string().size() < 300) folder /= std::string(40, 'd');
  fs::create_directories(folder);
  const fs::path longFile = folder / "mine.zcf";
  fs::copy_file(shortFile, longFile);
  fs::copy_file(shortFile, m_root / "Untitled");
  const fs::path before = fs::current_path();
  fs::current_path(m_root);
  for (const char* way : {"hand-over", "command line"}) {
    SCOPED_TRACE(way);
    tw4800::ui::clearShown();
    if (std::string(way) == "hand-over") {
      std::unique_ptr<QProcess> second(startEditor({QString::fromStdString(longFile.string())}));
      // (QTRY_ macros return silently outside a QtTest run: plain waits here.)
      for (int i = 0; i < 400 && second->state() != QProcess::NotRunning; ++i) QTest::qWait(50);
      ASSERT_EQ(second->state(), QProcess::NotRunning);
      EXPECT_EQ(second->exitCode(), 0);
      for (int i = 0; i < 100 && tw4800::ui::shownMessages().empty(); ++i) QTest::qWait(50);
    } else {
      Stop();
      ASSERT_TRUE(Start({QString::fromStdString(longFile.string())}));
    }
    EXPECT_TRUE(Documents().empty());
    const auto shown = tw4800::ui::shownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(longFile.string()), std::string::npos) << shown[0].text;
  }
  fs::current_path(before);
}
