// The welcome, overview-pages warning, about and credits dialogs, offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "core/FileVersionInfo.h"
#include "core/Registry.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/DlgWarningDO.h"
#include "dialogs/DlgWelcome.h"
#include "tw4800/settings_store.h"
#include "tw4800/testing/TempFolder.h"

namespace fs = std::filesystem;
using namespace tw4800::props;

namespace {
// Recent files of ids 57616.. by position; empty strings are holes.
CDlgWelcome::RecentFiles Recent(std::vector<std::string> files) {
  // Captures a copy of the list, so the returned function stays valid after the argument is gone.
  return [files](unsigned id) {
    // Unsigned on purpose of the range test below: an id under kFirstRecent wraps to a huge number
    // and gives an empty string. Id 57618 gives 2, the third file.
    const unsigned n = id - CDlgWelcome::kFirstRecent;
    return n < files.size() ? files[n] : std::string();
  };
}

QStringList Texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Sends a real click to the middle of the row, so the dialog reacts as it does to a user. It goes
// to the viewport because visualItemRect uses the viewport's coordinates; the dialog has to be
// shown first.
void Click(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

std::uint32_t Setting(const char* name) { return tw4800::editor::Registry().GetRegistryValue(name); }
}  // namespace

// The tests share one settings store and run in order, so a value stored by one is still there for
// the next. Those that check that nothing was stored write a 1 first.
class InfoDialogsTest : public QObject {
  Q_OBJECT
  tw4800::testing::TempFolder m_dir{"infodialogs"};

  void shot(QWidget* w, const char* name) {
    const char* dir = std::getenv("TW4800_SCREENSHOTS");
    const fs::path folder = dir && *dir ? fs::path(dir) : m_dir.path();
    // Shrinks or grows the dialog to its preferred size, so the picture does not depend on the
    // size it was shown with.
    w->adjustSize();
    QVERIFY(w->grab().save(QString::fromStdString((folder / name).string())));
  }

 private slots:
  void initTestCase() {
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    QVERIFY(tw4800::SettingsStore().writeDword("Log Level", 0, true));
  }

  void welcomeOffersTheEditionAndAtMostFiveRecentFilesInOrder() {
    // The five ids cover positions 0 to 4. Position 1 is a hole, which leaves four files; six.zcf
    // and seven.zcf are at positions 5 and 6 and do not move up to fill the gap.
    CDlgWelcome dlg(Recent({"/a/one.zcf", "", "/b/three.zcf", "/c/four.zcf", "/d/five.zcf", "/e/six.zcf", "/f/seven.zcf"}));
    dlg.show();
    QCOMPARE(Texts(dlg.CreateList()), QStringList{"TW4800"});
    // Ids 57616..57620 only, holes skipped, in the list's order.
    QCOMPARE(Texts(dlg.OpenList()), (QStringList{"More Files...", "/a/one.zcf", "/b/three.zcf", "/c/four.zcf", "/d/five.zcf"}));
    QVERIFY(dlg.CreateRadio()->isChecked());
    QVERIFY(dlg.ShowAgainBox()->isChecked());
    QCOMPARE(dlg.CreateList()->currentRow(), 0);
    shot(&dlg, "welcome.png");
    CDlgWelcome empty(Recent({}));
    QCOMPARE(Texts(empty.OpenList()), QStringList{"More Files..."});
  }

  void welcomeOkCreatesTheEditionAndStoresTheBox() {
    tw4800::editor::Registry().SaveRegistryValue("Welcome", 1);
    CDlgWelcome dlg(Recent({"/a/one.zcf"}));
    dlg.show();
    dlg.ShowAgainBox()->setChecked(false);
    // Clicking a list after unticking keeps the box unticked.
    Click(dlg.OpenList(), 1);
    // Row 1 is the first recent file, as row 0 is "More Files...". The click alone must also
    // switch the radio button.
    QVERIFY(dlg.OpenRadio()->isChecked());
    Click(dlg.CreateList(), 0);
    QVERIFY(dlg.CreateRadio()->isChecked());
    QVERIFY(!dlg.ShowAgainBox()->isChecked());
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Creating the edition gives 1 although its row is 0; the tests that open a file or choose
    // nothing expect -1.
    QCOMPARE(dlg.m_nChoice, 1);
    QCOMPARE(dlg.m_strFile, std::string());
    QCOMPARE(Setting("Welcome"), 0u);
  }

  void welcomeDoubleClickOnARecentFileReturnsItsPath() {
    CDlgWelcome dlg(Recent({"/a/one.zcf", "/b/two.zcf"}));
    dlg.show();
    const QRect r = dlg.OpenList()->visualItemRect(dlg.OpenList()->item(2));
    // A user's double click begins with a single one, which selects the row. Row 2 is the second
    // recent file, after "More Files...".
    QTest::mouseClick(dlg.OpenList()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(dlg.OpenList()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_nChoice, -1);
    QCOMPARE(dlg.m_strFile, std::string("/b/two.zcf"));
    // The test before left a 0 here. The new dialog starts with its box ticked all the same, and
    // OK writes the 1 back.
    QCOMPARE(Setting("Welcome"), 1u);
  }

  void welcomeMoreFilesCancelledStaysOpenAndChosenReturnsThePath() {
    tw4800::editor::Registry().SaveRegistryValue("Welcome", 1);
    CDlgWelcome dlg(Recent({}));
    QString answer;
    int prompts = 0;
    // Replaces the file dialog. The answer is captured by reference, so changing it later affects
    // the next accept(); while it is empty, the prompt counts as cancelled.
    dlg.SetOpenFilePrompt([&](QWidget*) { ++prompts; return answer; });
    dlg.show();
    dlg.ShowAgainBox()->setChecked(false);
    Click(dlg.OpenList(), 0);
    dlg.accept();
    QCOMPARE(prompts, 1);
    QVERIFY(dlg.isVisible());
    // Still the value a QDialog starts with, as accept() did not go through.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(Setting("Welcome"), 1u);  // nothing stored while the dialog stays
    answer = "/x/chosen.zcf";
    dlg.accept();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.m_nChoice, -1);
    QCOMPARE(dlg.m_strFile, std::string("/x/chosen.zcf"));
    QCOMPARE(Setting("Welcome"), 0u);
  }

  void welcomeWithoutSelectionOpensNothingAndCancelStoresNothing() {
    tw4800::editor::Registry().SaveRegistryValue("Welcome", 1);
    {
      CDlgWelcome dlg(Recent({"/a/one.zcf"}));
      dlg.show();
      // With no row selected, OK still closes the dialog as accepted; choice -1 with an empty path
      // tells the caller that there is nothing to open.
      dlg.CreateList()->clearSelection();
      dlg.accept();
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
      QCOMPARE(dlg.m_nChoice, -1);
      QCOMPARE(dlg.m_strFile, std::string());
    }
    {
      CDlgWelcome dlg(Recent({}));
      dlg.show();
      dlg.ShowAgainBox()->setChecked(false);
      dlg.reject();
      QCOMPARE(dlg.m_nChoice, -1);
      QCOMPARE(Setting("Welcome"), 1u);
    }
  }

  void warningStoresItsBoxOnOkAndNothingOnEsc() {
    tw4800::editor::Registry().SaveRegistryValue("Warning DO", 1);
    {
      CDlgWarningDO dlg;
      dlg.show();
      QVERIFY(dlg.ShowAgainBox()->isChecked());
      QCOMPARE(dlg.windowTitle(), QString("Warning"));
      shot(&dlg, "warning_overview.png");
      dlg.ShowAgainBox()->setChecked(false);
      QTest::keyClick(&dlg, Qt::Key_Escape);
      // The box was unticked before Escape, so the 1 checked next shows that the change was
      // discarded.
      QCOMPARE(dlg.result(), int(QDialog::Rejected));
      QCOMPARE(Setting("Warning DO"), 1u);
    }
    {
      CDlgWarningDO dlg;
      dlg.show();
      dlg.ShowAgainBox()->setChecked(false);
      dlg.accept();
      QCOMPARE(Setting("Warning DO"), 0u);
    }
    // Off: not shown at all.
    QVERIFY(!CDlgWarningDO::ShowIfWanted(nullptr));
    tw4800::editor::Registry().SaveRegistryValue("Warning DO", 1);
    // Set up before the call because ShowIfWanted blocks while the dialog is open; the timer fires
    // inside that modal loop and presses OK. The cast gives null if another window, or none, is
    // active.
    QTimer::singleShot(0, [] {
      if (auto* w = qobject_cast<CDlgWarningDO*>(QApplication::activeModalWidget())) w->accept();
    });
    QVERIFY(CDlgWarningDO::ShowIfWanted(nullptr));
    QCOMPARE(Setting("Warning DO"), 1u);
  }

  void aboutShowsTheVersionBlock() {
    CDlgAbout dlg;
    // The expected texts come from the same version information the dialog shows, so a new version
    // number needs no change here.
    const CFileVersionInfo info;
    QCOMPARE(dlg.windowTitle(), QString("About TW4800 Setup"));
    QCOMPARE(dlg.ProductName(), QString("TW4800 Setup"));
    QCOMPARE(dlg.Version(), QString("Version ") + QString::fromStdString(info.GetProductVersion()));
    QCOMPARE(dlg.SpecialBuild(), QString::fromStdString(info.GetSpecialBuild()));
    QCOMPARE(dlg.LegalNotice(), QString::fromStdString(info.GetLegalCopyright()));
    QCOMPARE(dlg.Comments(), QString::fromStdString(info.GetComments()));
    // "Build on Jan 17 2002/17:47:20"
    QVERIFY2(QRegularExpression("^Build on [A-Z][a-z]{2} \\d{1,2} \\d{4}/\\d\\d:\\d\\d:\\d\\d$").match(dlg.BuildDate()).hasMatch(),
             qPrintable(dlg.BuildDate()));
    dlg.show();
    // The button is hidden unless the second constructor argument is true, as in the next test.
    QVERIFY(!dlg.DevelopersButton()->isVisible());
    shot(&dlg, "about.png");
  }

  void developersButtonOpensTheScrollingCredits() {
    CDlgAbout dlg(nullptr, true);
    dlg.show();
    QVERIFY(dlg.DevelopersButton()->isVisible());
    bool scrolled = false, redOnBlack = false;
    QString title;
    // Must be set before the click, which does not return until the credits close. The 600 ms give
    // the text time to move, so that its offset is above zero.
    QTimer::singleShot(600, [&] {
      auto* credits = qobject_cast<CDlgDevelopers*>(QApplication::activeModalWidget());
      // Without the credits dialog the title stays empty and both flags stay false, so the checks
      // after the click fail.
      if (!credits) return;
      title = credits->windowTitle();
      CScrollingText* text = credits->TextArea();
      scrolled = text->IsScrolling() && text->Offset() > 0 && !text->Text().isEmpty();
      redOnBlack = text->palette().color(QPalette::WindowText) == QColor(255, 0, 0) &&
                   text->palette().color(QPalette::Window) == QColor(0, 0, 0);
      shot(credits, "credits.png");
      // Ends the modal loop, which lets the mouse click below return.
      credits->accept();
    });
    QTest::mouseClick(dlg.DevelopersButton(), Qt::LeftButton);
    QCOMPARE(title, QString("Thanx to:"));
    QVERIFY(scrolled);
    QVERIFY(redOnBlack);
  }
};

QTEST_MAIN(InfoDialogsTest)
#include "InfoDialogsTest.moc"
