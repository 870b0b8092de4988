/*
 * Tests the table of registry states, first alone over made-up reports, then as opened from the
 * main window. The view pulls its figures through a callback, on a timer while it is visible or
 * when Refresh() is called, so the tests change the reports behind it and wait for the rows to
 * follow. The last two tests belong together: one starts this test program again under a low
 * open-file limit, and the other runs only in that child and checks the status line there.
 */
#include "ui/RegistryView.h"
#include "FakeServers.h"
#include "MainWindowHarness.h"
#include "engine/SearchControl.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Collects a row's cells in column order, so one joined string checks them all, including that
// empty cells stay empty.
QStringList RowTexts(const TRegistryView &view, int row)
{
    QStringList texts;
    const QTreeWidgetItem *item = view.tvRegistries->topLevelItem(row);
    for (int column = 0; column < view.tvRegistries->columnCount(); ++column)
        texts << item->text(column);
    return texts;
}

// The child run under a lowered open-file limit sets this.
constexpr char kLowLimitChild[] = "DOMSCOUT_TEST_LOW_FILE_LIMIT";

} // namespace

TEST(RegistryView, ShowsEachRegistryAndFollowsTheSourceWhileOpen)
{
    TRegistryReport cn;
    cn.registry = "cn";
    cn.server = "whois.cnnic.cn";
    cn.answers = 12;
    cn.undecided = 2;
    // A gap of 400 ms between queries is shown as 1000 / 400 = 2.5 per second. The second report
    // sets no gap and shows "-".
    cn.gapMs = 400;
    TRegistryReport rdap;
    rdap.registry = "rdap.example.org";
    rdap.server = "rdap.example.org";
    rdap.state = RegistryState::Down;
    rdap.problem = "canary answered free for a registered name";
    TRegistryReports reports{cn, rdap};
    int reads = 0;
    // Counts the reads and returns the current reports by reference capture, so edits made further
    // down reach the view at its next read.
    TRegistryView view([&] {
        ++reads;
        return reports;
    });
    EXPECT_EQ(view.objectName(), QStringLiteral("RegistryView"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("注册局状态"));
    QStringList headers;
    for (int column = 0; column < view.tvRegistries->columnCount(); ++column)
        headers << view.tvRegistries->headerItem()->text(column);
    EXPECT_EQ(headers.join(QLatin1Char(',')), QStringLiteral("注册局,服务器,状态,已应答,未决,速度,问题"));
    ASSERT_EQ(view.tvRegistries->topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(view, 0).join(QLatin1Char('|')), QStringLiteral("cn|whois.cnnic.cn|正常|12|2|2.5/s|"));
    EXPECT_EQ(RowTexts(view, 1).join(QLatin1Char('|')),
        QStringLiteral("rdap.example.org|rdap.example.org|无法连接|0|0|-|canary answered free for a registered name"));

    // Closed, it asks nothing; open, it follows the figures a few times a second.
    const int readsWhileClosed = reads;
    QTest::qWait(3 * TRegistryView::kRefreshIntervalMs);
    EXPECT_EQ(reads, readsWhileClosed);
    view.show();
    reports[0].state = RegistryState::Throttled;
    reports[0].answers = 1234;
    reports[1].state = RegistryState::Failing;
    TRegistryReport com;
    com.registry = "com";
    reports.push_back(com);
    // The third row is the sign that a refresh has taken place; the changed cells of the older
    // rows are then checked without further waiting.
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return view.tvRegistries->topLevelItemCount() == 3; }, 5000));
    EXPECT_EQ(view.tvRegistries->topLevelItem(0)->text(2), QStringLiteral("限速"));
    // Digit grouping depends on the locale ("1,234" in some), so the expected text is formatted
    // the same way.
    EXPECT_EQ(view.tvRegistries->topLevelItem(0)->text(3), QLocale().toString(1234));
    EXPECT_EQ(view.tvRegistries->topLevelItem(1)->text(2), QStringLiteral("连接失败"));
    EXPECT_EQ(view.tvRegistries->topLevelItem(2)->text(1), QString());

    // With the first two reports gone, com moves up to row 0, and no cell of cn may remain in it.
    reports.erase(reports.begin(), reports.begin() + 2);
    view.Refresh();
    ASSERT_EQ(view.tvRegistries->topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(view, 0).join(QLatin1Char('|')), QStringLiteral("com||正常|0|0|-|"));
    view.hide();
    const int readsAtHide = reads;
    QTest::qWait(3 * TRegistryView::kRefreshIntervalMs);
    EXPECT_EQ(reads, readsAtHide);
}

TEST(RegistryView, TheStatusLineButtonOpensOneViewOverTheRun)
{
    MainWindowHarness ui(WhoisSection("cn", "127.0.0.1:1", "no matching record"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ASSERT_NE(Find<QToolButton>(&w, "RegistryViewButton"), nullptr);
    EXPECT_EQ(Find<QToolButton>(&w, "RegistryViewButton")->objectName(), QStringLiteral("RegistryViewButton"));
    // Sharing a parent with lbStatus is what places the button in the status line.
    EXPECT_EQ(
        Find<QToolButton>(&w, "RegistryViewButton")->parentWidget(), Find<QLabel>(&w, "lbStatus")->parentWidget());
    Find<QToolButton>(&w, "RegistryViewButton")->click();
    ASSERT_TRUE(w.findChild<TRegistryView *>());
    EXPECT_TRUE(w.findChild<TRegistryView *>()->isVisible());
    EXPECT_EQ(w.findChild<TRegistryView *>()->tvRegistries->topLevelItemCount(), 0); // no run yet
    TRegistryView *first = w.findChild<TRegistryView *>();
    // A second click must reuse the open view; both the pointer and the number of views are
    // compared.
    Find<QToolButton>(&w, "RegistryViewButton")->click();
    EXPECT_EQ(w.findChild<TRegistryView *>(), first);
    EXPECT_EQ(w.findChildren<TRegistryView *>().size(), 1);
    w.findChild<TRegistryView *>()->close();
    // The view is waited for, not expected to be gone at once, since its deletion may come after
    // close() has returned.
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return !w.findChild<TRegistryView *>(); }, 5000)); // deleted on closing
}

TEST(RegistryView, FewerWorkersThanAskedForAreSaidInTheStatusLine)
{
    // Run again in a child whose open-file limit allows (200 - 32) / 4 = 42 workers.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLowLimitChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The limit is set in a shell of its own, so this process keeps its files. "$0" is the test
    // program and "$@" its filter; exec replaces the shell, so the exit code is that of the tests.
    child.start(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("ulimit -n 200; exec \"$0\" \"$@\""),
            QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=RegistryViewUnderLowLimit.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a skipped test also ends with 0, but is not counted as
    // passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(RegistryViewUnderLowLimit, TheCapIsSaid)
{
    // In an ordinary run of all tests the limit is not lowered and the note would not appear.
    if (qEnvironmentVariableIsEmpty(kLowLimitChild))
        GTEST_SKIP() << "runs in the child of FewerWorkersThanAskedForAreSaidInTheStatusLine";
    FakeWhoisServer whois;
    // The queries stay open, so the run cannot finish and take the note away before it is read.
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    // Asks for 50 workers, above the 42 that the limit allows; with 42 or fewer there would be
    // nothing to say.
    MainWindowHarness ui(WhoisSection("cn", whois.Address(), "no matching record"), Settings(50, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetExtensions({"cn"});
    Find<QLineEdit>(&w, "edtDomainName")->setText(QStringLiteral("hello"));
    Find<QPushButton>(&w, "btStart")->click();
    const QString note = QStringLiteral("只用 42 个线程：打开文件数上限（ulimit -n）为 200");
    EXPECT_TRUE(EngineHarness::WaitFor([&] { return Find<QLabel>(&w, "lbStatus")->text().contains(note); }, 10000))
        << Find<QLabel>(&w, "lbStatus")->text().toStdString();
    // The status text is renewed during a run, and the note must not pile up in it.
    EXPECT_EQ(Find<QLabel>(&w, "lbStatus")->text().count(note), 1);
    Find<QPushButton>(&w, "btStop")->click();
    EXPECT_FALSE(Find<QLabel>(&w, "lbStatus")->text().contains(note)); // said for the run only
}
