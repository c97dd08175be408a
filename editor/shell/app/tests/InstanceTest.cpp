// One editor per user: a second start hands its file to the first and ends; two started
// together leave exactly one running.
#include <QtCore/QProcess>
#include <QtTest/QTest>

#include "ShellFixture.h"
#include "app/CommandTable.h"
#include "app/MDIBackground.h"
#include "app/RecentFileList.h"
#include "editing/ViewPage.h"
#include "app/InstanceGuard.h"
#include "app/MainFrame.h"
#include "documents/DocTW4800.h"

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

TEST(InstanceProtocol, OnlyRaiseAndAbsoluteFilesAreRequests) {
  EXPECT_EQ(CInstanceGuard::ParseRequest("raise\n"), QString());
  EXPECT_EQ(CInstanceGuard::ParseRequest("open /home/u/a b.zcf\n"), QString("/home/u/a b.zcf"));
  EXPECT_EQ(CInstanceGuard::ParseRequest(CInstanceGuard::MakeRequest("/tmp/é.zcf")), QString("/tmp/é.zcf"));
  for (const QByteArray& bad : {QByteArray("raise"), QByteArray("open relative.zcf\n"), QByteArray("exec /bin/sh\n"),
                               QByteArray("open /a\x01z\n"), QByteArray("open /a\nopen /b\n"), QByteArray("open /\xff\xfe\n"),
                               QByteArray("open /") + QByteArray(5000, 'a') + "\n"})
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
