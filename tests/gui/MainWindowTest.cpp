/*
 * Drives the real main window as a user would: widgets are looked up by object name, set and
 * clicked, then the lists, captions, result store and recorded message boxes are compared with
 * exact expected values. Tests that run a search start a fake whois server first, since its
 * address goes into the whois table the harness is built from, and being declared first it also
 * outlives the window. After a click on Start they wait for the button to come back, or for a
 * count of queries or results, before reading anything. The remaining tests cover the
 * single-instance check, errors thrown in event handlers, Qt's translation and font, and the run
 * captions, without a window of their own.
 */
#include "FakeServers.h"
#include "MainWindowHarness.h"
#include "engine/Language.h"
#include "engine/ResultStore.h"
#include "engine/SearchControl.h"
#include "ui/ChineseFont.h"
#include "ui/RunCaptions.h"
#include "ui/SingleInstance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

namespace {

// Builds a whois table with the one extension cn. The phrase is what marks a name as free, so a
// fake server that wants a free verdict must put "no matching record" somewhere in its reply.
std::string CnTable(const std::string &server)
{
    return WhoisSection("cn", server, "no matching record");
}

} // namespace

TEST(MainWindow, StartsInItsFirstState)
{
    // This test never starts a run, so the address in the table only has to be well formed. The
    // same holds for the other tests that use port 1.
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Namorra - Tavrin |当前版本 1.7.0.0"));
    EXPECT_EQ(Find<QComboBox>(&w, "cbSort")->currentText(), QStringLiteral("单个域名查询"));
    EXPECT_EQ(Find<QStackedWidget>(&w, "PCContent")->currentWidget(), Find<QWidget>(&w, "tsFour"));
    EXPECT_TRUE(Find<QPushButton>(&w, "btList")->isHidden());
    EXPECT_EQ(Find<QLineEdit>(&w, "EditExt")->text(), QStringLiteral("com"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EditLen")->text(), QStringLiteral("5"));
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditLen")->isReadOnly());
    EXPECT_TRUE(Find<QPushButton>(&w, "btStart")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&w, "btStop")->isEnabled());
    EXPECT_EQ(Find<QLabel>(&w, "lbStatus")->text(), QStringLiteral("（已经准备好，随时可以开始进行域名搜索了～）"));
    EXPECT_EQ(Find<QTabBar>(&w, "JvTabBar1")->currentIndex(), 0);
    EXPECT_EQ(Find<QTreeView>(&w, "ListView1")->model()->columnCount(), 5);
    EXPECT_EQ(Find<QTreeView>(&w, "ListView2")->model()->columnCount(), 6);
    EXPECT_EQ(Find<QTreeView>(&w, "ListView1")->header()->sectionSize(3), 150);
    EXPECT_EQ(Find<QTreeView>(&w, "ListView2")->property("Tag").toInt(), 2);

    // The spin box clamps to its range and the read-only edit beside it mirrors the result: 70
    // becomes 60 and -1 becomes 0. Reading the edit rather than the spin box checks the link
    // between the two as well.
    Find<QSpinBox>(&w, "UpDownLen")->setValue(70);
    EXPECT_EQ(Find<QLineEdit>(&w, "EditLen")->text(), QStringLiteral("60"));
    Find<QSpinBox>(&w, "UpDownLen")->setValue(-1);
    EXPECT_EQ(Find<QLineEdit>(&w, "EditLen")->text(), QStringLiteral("0"));

    // Index 3 is the custom character set, the one kind of the two tried here that needs the
    // button for entering a list. Going back to index 1 must hide the button again.
    Find<QComboBox>(&w, "cbKind")->setCurrentIndex(3);
    EXPECT_FALSE(Find<QPushButton>(&w, "btList")->isHidden());
    Find<QComboBox>(&w, "cbKind")->setCurrentIndex(1);
    EXPECT_TRUE(Find<QPushButton>(&w, "btList")->isHidden());
    Find<QComboBox>(&w, "cbSort")->setCurrentIndex(2);
    EXPECT_EQ(Find<QStackedWidget>(&w, "PCContent")->currentWidget(), Find<QWidget>(&w, "tsSecond"));
    Find<QTabBar>(&w, "JvTabBar1")->setCurrentIndex(1);
    EXPECT_EQ(Find<QStackedWidget>(&w, "PCSearch")->currentIndex(), 1);
}

TEST(MainWindow, SingleNameSearchFillsTheFreeList)
{
    // The reply is longer than the phrase in the table, so the name is found free by the phrase
    // appearing inside the text, not by the whole reply being equal to it.
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record for it"); });
    MainWindowHarness ui(CnTable(whois.Address()), Settings(3, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetExtensions({"cn"});
    // The spaces and the capital must be gone by the time the name is asked: " Hello " under cn
    // reaches the server as "hello.cn".
    Find<QLineEdit>(&w, "edtDomainName")->setText(QStringLiteral(" Hello "));
    Find<QPushButton>(&w, "btStart")->click();
    // The buttons are already switched when click() returns, before any waiting. WaitForIdle
    // depends on this: if Start were still enabled here, the wait would end at once and the checks
    // after it would read an unfinished run.
    EXPECT_FALSE(Find<QPushButton>(&w, "btStart")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(&w, "btStop")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(&w, "EditPrefix")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(&w, "btnOption")->isEnabled());
    ASSERT_TRUE(ui.WaitForIdle());

    EXPECT_EQ(whois.Queries(), std::vector<std::string>{"hello.cn"});
    ASSERT_EQ(ui.List("ListView1").Count(), 1);
    EXPECT_EQ(Find<QTreeView>(&w, "ListView1")->model()->index(0, 0).data().toString(), QStringLiteral("hello.cn"));
    EXPECT_EQ(Find<QTabBar>(&w, "JvTabBar1")->tabText(0), QStringLiteral("还没有被注册的域名列表 【共 1 个】"));
    EXPECT_EQ(Find<QTabBar>(&w, "JvTabBar1")->tabText(1), QStringLiteral("已经被注册的域名列表 【共 0 个】"));
    EXPECT_EQ(Find<QSystemTrayIcon>(&w, "JvTrayIcon")->toolTip(), QStringLiteral("搜索到未注册域名 1 个"));
    EXPECT_EQ(Find<QLabel>(&w, "lbStatus")->text(), QStringLiteral("（已经准备好，随时可以开始进行域名搜索了～）"));
    EXPECT_EQ(ui.Texts(),
        std::vector<QString>{QStringLiteral("        已经完成当前所有组合的域名搜索。        \n\n"
                                            "        未注册 1 个，已注册 0 个，未能确定 0 个。        ")});
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditPrefix")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&w, "btStop")->isEnabled());

    // A name that no registry can hold is never asked about, and the end says so.
    Find<QLineEdit>(&w, "edtDomainName")->setText(QStringLiteral("free abc"));
    Find<QPushButton>(&w, "btStart")->click();
    ASSERT_TRUE(ui.WaitForIdle());
    // Still the one query of the first run, because the space in "free abc" rules the name out
    // before it is sent. The free list is empty as well, since the new run cleared hello.cn from
    // it.
    EXPECT_EQ(whois.Queries().size(), 1u);
    EXPECT_EQ(ui.List("ListView1").Count(), 0);
    // The boxes of both runs are in the record, so the last one is taken. The skipped name gets a
    // paragraph of its own and is in none of the three counts, which stay at 0.
    EXPECT_EQ(ui.Texts().back(),
        QStringLiteral("        已经完成当前所有组合的域名搜索。        \n\n"
                       "        未注册 0 个，已注册 0 个，未能确定 0 个。        \n\n"
                       "        跳过 1 个无效名称（不能用作域名，没有查询）。        "));
}

TEST(MainWindow, StartChecksRefuseWithTheirMessages)
{
    // One refused start: mode is the index in cbSort and kind the index in cbKind, followed by the
    // texts for the dictionary path and the name, and the message that must come up.
    struct Case {
        int mode;
        int kind;
        QString library;
        QString name;
        QString message;
    };
    // Nothing is ever written to this folder, so gone.txt is a path that is set but has no file.
    // That gets past the check for an empty path and reaches the one for a missing file.
    QTemporaryDir dir;
    const Case cases[] = {
        {2, 0, QString(), QString(), QStringLiteral("       词库文件还没有设置！       ")},
        {2, 0, dir.filePath(QStringLiteral("gone.txt")), QString(), QStringLiteral("       词库文件不存在！       ")},
        {3, 0, QString(), QString(), QStringLiteral("       单词列表为空，请先输入要搜索的单词，再进行操作！       ")},
        {4, 0, QString(), QStringLiteral(" \t "),
            QStringLiteral("       请先输入要查询的域名详细名称，再进行操作！       ")},
        {0, 3, QString(), QString(), QStringLiteral("       请先输入要自定义的字符列表，再进行操作！       ")},
        {1, 3, QString(), QString(), QStringLiteral("       请先输入要自定义的字符列表，再进行操作！       ")},
    };
    // Every case gets a fresh window. The comparison below expects exactly one message, so boxes
    // left over from an earlier case would make it fail.
    for (const Case &c : cases) {
        MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
        TForm_Main &w = *ui.window;
        Find<QComboBox>(&w, "cbSort")->setCurrentIndex(c.mode);
        Find<QComboBox>(&w, "cbKind")->setCurrentIndex(c.kind);
        Find<QLineEdit>(&w, "EditLib")->setText(c.library);
        Find<QLineEdit>(&w, "edtDomainName")->setText(c.name);
        Find<QPushButton>(&w, "btStart")->click();
        EXPECT_EQ(ui.Texts(), std::vector<QString>{c.message}) << c.mode;
        EXPECT_EQ(MessageBox::Recorded().at(0).caption, QStringLiteral("Namorra 1.7.0.0"));
        EXPECT_TRUE(Find<QPushButton>(&w, "btStart")->isEnabled());
        // A refusal must come before the run is started: the run control stays idle and Start can
        // be clicked again at once.
        EXPECT_FALSE(w.SearchControl().IsRunning());
    }
}

TEST(MainWindow, StopDuringARunGivesOneMessage)
{
    FakeWhoisServer whois;
    // With no reply coming, each query stays open and no worker gets free for another name, so the
    // run stands still until it is stopped.
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    MainWindowHarness ui(CnTable(whois.Address()), Settings(4, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetExtensions({"cn"});
    Find<QComboBox>(&w, "cbSort")->setCurrentIndex(1); // sequential letters
    Find<QPushButton>(&w, "btStart")->click();
    // Four is the number handed to Settings above. As none of the queries is answered, the count
    // reaches 4 and stays there, which makes this a steady point at which to stop.
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return whois.QueryCount() == 4; }));
    EXPECT_TRUE(Find<QLabel>(&w, "lbStatus")->text().startsWith(QStringLiteral("（正在准备搜索进程，请稍候...）")));

    Find<QPushButton>(&w, "btStop")->click(); // returns once the wait window has closed
    // The whole list is compared, so a second box, such as the one for a completed search, would
    // fail the test. All three counts are 0 because no reply ever came.
    EXPECT_EQ(ui.Texts(),
        std::vector<QString>{QStringLiteral("        所有域名搜索进程已经全部被停止。        \n\n"
                                            "        未注册 0 个，已注册 0 个，未能确定 0 个。        ")});
    EXPECT_EQ(MessageBox::Recorded().at(0).caption, QStringLiteral("信息"));
    EXPECT_TRUE(Find<QPushButton>(&w, "btStart")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(&w, "btStop")->isEnabled());
    EXPECT_EQ(w.SearchControl().RunningThreads(), 0);
    EXPECT_EQ(ui.engine.dm->Results().TakenCount(), 0); // cut short: nothing decided them
    EXPECT_EQ(Find<QSystemTrayIcon>(&w, "JvTrayIcon")->toolTip(), QStringLiteral("Namorra 1.7.0.0"));
}

TEST(MainWindow, ClosingDuringARunEndsCleanly)
{
    FakeWhoisServer whois;
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    MainWindowHarness ui(CnTable(whois.Address()), Settings(4, false, "127.0.0.1:1"));
    ui.engine.dm->SetExtensions({"cn"});
    Find<QComboBox>(ui.window.get(), "cbSort")->setCurrentIndex(1);
    Find<QPushButton>(ui.window.get(), "btStart")->click();
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return whois.QueryCount() == 4; }));
    // close() returns true when the window accepts the close event, so a run in progress must not
    // veto it. No box may come up either, neither a question nor the summary that the Stop button
    // gives.
    EXPECT_TRUE(ui.window->close());
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_EQ(ui.List("ListView1").Count(), 0);
}

TEST(MainWindow, SortingByLengthTwice)
{
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    // The names are filed one by one in the order 9, 10, 2. The lengths are chosen to tell numbers
    // from text: sorted as text they would come out as 10, 2, 9 and not as 2, 9, 10.
    for (const auto &[name, length] :
        std::vector<std::pair<std::string, int>>{{"nine45678.cn", 9}, {"tenxxxxxxx.cn", 10}, {"ab.cn", 2}})
        ui.File(Verdict::Free, {{.domainName = name, .labelLength = length}});
    const auto lengths = [&] {
        std::vector<int> result;
        for (int row = 0; row < ui.List("ListView1").Count(); ++row)
            result.push_back(ui.List("ListView1").Row(row).labelLength);
        return result;
    };
    ClickHeading(Find<QTreeView>(&w, "ListView1"), 1);
    EXPECT_EQ(lengths(), (std::vector<int>{2, 9, 10}));
    ClickHeading(Find<QTreeView>(&w, "ListView1"), 1);
    EXPECT_EQ(lengths(), (std::vector<int>{10, 9, 2}));
    // The first click on the name heading sorts upwards, giving ab.cn, nine45678.cn,
    // tenxxxxxxx.cn. It must leave the direction held for the length column alone, which the next
    // click relies on.
    ClickHeading(Find<QTreeView>(&w, "ListView1"), 0);
    EXPECT_EQ(ui.List("ListView1").Row(0).domainName, "ab.cn");
    ClickHeading(Find<QTreeView>(&w, "ListView1"), 1); // the length column remembers its last direction
    EXPECT_EQ(lengths(), (std::vector<int>{2, 9, 10}));
    // With length 1 this name would come first if the list were sorted again on arrival. It lands
    // in row 3 behind the three sorted ones, so rows do not move while results come in.
    ui.File(Verdict::Free, {{.domainName = "z.cn", .labelLength = 1}});
    EXPECT_EQ(ui.List("ListView1").Row(3).domainName, "z.cn"); // later names go to the end
}

TEST(MainWindow, DictionaryFileChoiceCountsItsWords)
{
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    const QString path = ui.engine.dir.filePath(QStringLiteral("words.txt"));
    // Five lines, of which one is empty and one holds two spaces; both are left out, and the last
    // word counts although no line break follows it. That leaves one, two and three.
    WriteFileAtomically(path, "one\r\n\r\ntwo\r\n  \r\nthree");
    // Has to be set up before the click, because the click opens a modal dialog and does not
    // return until that dialog is closed.
    WhenModalShows([path](QWidget *dialog) { SaveAs(dialog, path); });
    Find<QPushButton>(&w, "Button1")->click();
    EXPECT_EQ(Find<QLineEdit>(&w, "EditLib")->text(), path);
    EXPECT_EQ(Find<QLineEdit>(&w, "EditLib")->toolTip(), path);
    EXPECT_EQ(Find<QLabel>(&w, "Label18")->text(), QStringLiteral("字典 - 共有3个词汇"));
    EXPECT_EQ(ui.Texts(), std::vector<QString>{QStringLiteral("      在词库中共有 3 个词汇。")});
}

TEST(MainWindow, TheNameColumnFillsAWideWindow)
{
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    w.resize(1600, 900);
    // The resize reaches the layout and the header through events, so the section sizes are read
    // only after these have been handled.
    QCoreApplication::processEvents();
    const QHeaderView *header = Find<QTreeView>(&w, "ListView1")->header();
    int used = 0;
    for (int column = 0; column < header->count(); ++column)
        used += header->sectionSize(column);
    // Compares the sum of all columns with the width of the viewport. The 2 pixels are slack for
    // rounding; a larger gap would be an empty strip at the right of the list.
    EXPECT_GE(used, Find<QTreeView>(&w, "ListView1")->viewport()->width() - 2);
}

// At 1600 pixels the name column is as wide as the longest name, and the
// undecided list's reason takes the room left, whole.
TEST(MainWindow, TheNameColumnFitsItsNamesAndTheReasonTakesTheRoomLeft)
{
    // Declared before the harness so that the window is built in English and, as locals are
    // destroyed in reverse order, is gone before the language goes back to Chinese. The destructor
    // also restores it when an ASSERT leaves the test early, so later tests find the language they
    // expect.
    struct EnglishForTheTest {
        EnglishForTheTest() { UseUiLanguage(UiLanguage::English); }
        ~EnglishForTheTest() { UseUiLanguage(UiLanguage::Chinese); }
    } english;
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    QCoreApplication::processEvents(); // the window has settled on the work area
    w.resize(1600, 900);
    const QString reason = QStringLiteral("the server cannot be reached (connection refused by 127.0.0.1:43)");
    ui.File(Verdict::Unknown, {{.domainName = "busy.cn", .labelLength = 4, .reason = reason.toStdString()}});
    Find<QTabBar>(&w, "JvTabBar1")->setCurrentIndex(2);
    QCoreApplication::processEvents();
    QTreeView *list = Find<QTreeView>(&w, "ListView3");
    const QHeaderView *header = list->header();
    // Column 0 is the name and column 2 the reason. With just busy.cn listed the name column stays
    // narrow, and the reason column must be wider than its text as measured in the list's own
    // font, or the text would be cut off.
    EXPECT_LT(header->sectionSize(0), 300);
    EXPECT_GT(header->sectionSize(2), list->fontMetrics().horizontalAdvance(reason));

    // A long name widens it, an IDN by the whole text it shows.
    const QString longName = QStringLiteral("a-name-far-longer-than-the-column-is-wide-at-first.cn");
    ui.File(Verdict::Unknown, {{.domainName = longName.toStdString(), .labelLength = 50, .reason = "x"}});
    QCoreApplication::processEvents();
    EXPECT_GT(header->sectionSize(0), list->fontMetrics().horizontalAdvance(longName));
    // The third row filed, hence ItemText(2, ...) below. An IDN is shown in its own script with
    // the xn-- form in brackets, so the text to fit is longer than the domainName stored here;
    // measuring the stored name would make the column too narrow.
    ui.File(Verdict::Unknown,
        {{.domainName = "xn--fiq48g9ybba100cl6ftoi3yjjjdn6gnx3cyuq36ejv4bkp3a7mm.cn",
            .labelLength = 16,
            .reason = "x"}});
    QCoreApplication::processEvents();
    EXPECT_GT(header->sectionSize(0),
        list->fontMetrics().horizontalAdvance(ui.List("ListView3").ItemText(2, ResultColumn::Name)));
    int used = 0;
    for (int column = 0; column < header->count(); ++column)
        used += header->sectionSize(column);
    // The sum is bounded on both sides: after the name column has grown, the reason column must
    // give up just as much room, leaving neither a gap nor a sideways scroll bar.
    EXPECT_GE(used, list->viewport()->width() - 2);
    EXPECT_LE(used, list->viewport()->width() + 2); // no scrolling sideways
}

TEST(MainWindow, TheSortedColumnShowsItsArrow)
{
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    QTreeView *list = Find<QTreeView>(ui.window.get(), "ListView1");
    const QHeaderView *header = list->header();
    ASSERT_TRUE(header->isSortIndicatorShown());
    // Qt gives section -1 when no column is marked. The indicator is switched on from the start,
    // so the arrow must not stand over a column before the first click.
    EXPECT_EQ(header->sortIndicatorSection(), -1); // nothing sorted yet
    // The clicks alternate between two columns on purpose. One direction shared by both would make
    // the second click descending, and a direction reset at each change of column would make the
    // third ascending. Only a direction kept per column gives up, up, down, down.
    const std::pair<int, Qt::SortOrder> clicks[]
        = {{1, Qt::AscendingOrder}, {0, Qt::AscendingOrder}, {1, Qt::DescendingOrder}, {0, Qt::DescendingOrder}};
    // Each column keeps its own direction, as the sort does.
    for (const auto &[column, order] : clicks) {
        ClickHeading(list, column);
        EXPECT_EQ(header->sortIndicatorSection(), column);
        EXPECT_EQ(header->sortIndicatorOrder(), order) << column;
    }
}

TEST(MainWindow, TheSelectedRowOfEveryListIsPaintedInTheHighlight)
{
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    Find<QCheckBox>(&w, "CheckBox1")->setChecked(false); // the taken list shows its rows
    ui.File(Verdict::Free, {{.domainName = "abc.com.cn", .labelLength = 3}});
    ui.File(Verdict::Taken, {{.domainName = "taken.com", .labelLength = 5}});
    ui.File(Verdict::Unknown, {{.domainName = "busy.cn", .labelLength = 4, .reason = "查询过于频繁", .tries = 3}});
    QTreeView *const lists[]
        = {Find<QTreeView>(&w, "ListView1"), Find<QTreeView>(&w, "ListView2"), Find<QTreeView>(&w, "ListView3")};
    // The tab index matches the position in lists. Each tab is brought to the front and its events
    // are handled before the grab, since a list on a hidden page would fail the visibility check.
    for (int tab = 0; tab < 3; ++tab) {
        Find<QTabBar>(&w, "JvTabBar1")->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        QTreeView *list = lists[tab];
        ASSERT_TRUE(list->isVisible()) << tab;
        list->setCurrentIndex(list->model()->index(0, 0));
        const QRect row = list->visualRect(list->model()->index(0, 0));
        ASSERT_TRUE(row.isValid()) << list->objectName().toStdString();
        const QImage image = list->viewport()->grab().toImage();
        // A point of the row's cell past its text: the row's background.
        const QColor painted = image.pixelColor(row.right() - 3, row.center().y());
        // The active colour is expected although the test never gives the list focus, so a
        // selected row must not fade to an inactive shade.
        const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
        EXPECT_EQ(painted.name(), highlight.name()) << list->objectName().toStdString();
        // Guards the check above: if the theme's highlight were the same as the plain background,
        // that check would pass with no selection painted at all.
        EXPECT_NE(painted.name(), list->palette().color(QPalette::Base).name()) << list->objectName().toStdString();
    }
}

TEST(SingleInstance, ASecondStartForTheSameDataFolderBringsTheFirstWindowToTheFront)
{
    QTemporaryDir runtime;
    QTemporaryDir folder;
    QTemporaryDir otherFolder;
    // Set before the first instance is made and before the environment is copied for the child
    // below, so both processes use this temporary runtime folder and do not meet a copy running on
    // the same machine.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    TSingleInstance first(folder.path());
    ASSERT_TRUE(first.Acquire());
    // Connected before the second process starts, because a spy records only the signals sent
    // after it was made.
    QSignalSpy shown(&first, &TSingleInstance::ShowRequested);
    TSingleInstance other(otherFolder.path());
    EXPECT_TRUE(other.Acquire()); // another data folder runs side by side

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is a full GUI program; the offscreen platform lets it start on a machine without a
    // display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DOMSCOUT_HOME"), folder.path());
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(DOMSCOUT_BINARY), {});
    // The first answers from its event loop while the second waits.
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // Handing over to the first window counts as success, so the second process ends normally with
    // code 0, and the first gets exactly one request to show itself.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_NE(second.readAllStandardError().indexOf("brought to the front"), -1);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("whois.ini")))); // it never got as far as that
}

namespace {

// Throws from inside Qt's event delivery, but just for QEvent::User, so that events Qt sends on
// its own are handled as usual and the test decides when the error happens.
class ThrowingObject : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("something broke");
        return QObject::event(event);
    }
};

} // namespace

TEST(Application, AnErrorInAnEventHandlerIsShownAndTheProgramGoesOn)
{
    // No harness is used here, so the automatic answer is set by hand and cleared at the end.
    // Without it the error box would wait for a click and block the test.
    MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    ThrowingObject object;
    // postEvent takes ownership of the event, which is why it comes from new and is not deleted
    // here. The exception is thrown inside processEvents() and must be caught before it leaves
    // that call, or the test itself would fail.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(MessageBox::Recorded().size(), 1u);
    EXPECT_EQ(MessageBox::Recorded()[0].text, QStringLiteral("something broke"));
    // A second error must go the same way as the first, which shows that delivery still works
    // after an exception and that the handler is not used up by one.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageBox::Recorded().size(), 2u);
    MessageBox::ClearAutoAnswer();
}

TEST(MainWindow, APasswordThatNoLongerOpensIsToldOnceAndNotUsed)
{
    MainWindowHarness ui(CnTable("127.0.0.1:1"),
        "[Net]\r\nSocketPw=sbx1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n"
            + Settings(2, false, "127.0.0.1:1"));
    // The box may come from the event loop after the window is shown, so the test waits for it
    // instead of expecting it as soon as the harness is built.
    EXPECT_TRUE(EngineHarness::WaitFor([&] { return !MessageBox::Recorded().empty(); }, 5000));
    EXPECT_EQ(ui.Texts(),
        std::vector<QString>{QStringLiteral("      保存的代理服务器密码已无法读取，请在系统设置中重新输入。      ")});
    // The stored text must not be taken as the password itself: the option ends up empty, so
    // nothing unreadable is sent to a proxy.
    EXPECT_EQ(ui.engine.dm->WorkOptions().SocketPw, "");
    // Showing the window again must not repeat the message. The events are handled before
    // counting, so that a box queued by the second show would be in the record.
    ui.window->hide();
    ui.window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageBox::Recorded().size(), 1u);
}

TEST(MainWindow, OpensInsideTheWorkAreaAndALongStatusNeverWidensIt)
{
    MainWindowHarness ui(CnTable("127.0.0.1:1"), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    QCoreApplication::processEvents();
    const QRect work = w.screen()->availableGeometry();
    // The title bar on screen, the frame no higher than the work area.
    EXPECT_TRUE(work.contains(w.frameGeometry().topLeft()));
    EXPECT_LE(w.frameGeometry().height(), work.height());
    EXPECT_LE(w.minimumSizeHint().width(), 870); // the design's width

    w.resize(900, 600);
    QCoreApplication::processEvents();
    const int width = w.width();
    // Five thousand letters need far more room than any screen has. A label normally asks for the
    // width of its text, and the layout would pass that on as the window's minimum, so the label
    // has to report a small minimum of its own.
    Find<QLabel>(&w, "lbStatus")
        ->setText(QStringLiteral("（已经检查域名 %1.com 的注册情况...）").arg(QString(5000, QLatin1Char('x'))));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.width(), width);
    EXPECT_LE(w.minimumSizeHint().width(), 870);
    EXPECT_LT(Find<QLabel>(&w, "lbStatus")->minimumSizeHint().width(), 100);
}

TEST(Application, QtsOwnTextsAndTheFontAreChinese)
{
    // This is Qt's own text for a standard button, looked up by Qt's context name. It comes back
    // in Chinese only if a translation for Qt itself is installed, apart from the program's own
    // texts.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    // QFontInfo gives the font that was really found, not the one asked for. Which one that is
    // depends on the machine, so any of three families with Chinese characters will do.
    const QString family = QFontInfo(ChineseUiFont(12)).family();
    EXPECT_TRUE(family == QStringLiteral("SimSun") || family.contains(QStringLiteral("CJK"))
        || family.contains(QStringLiteral("WenQuanYi")))
        << family.toStdString();
    EXPECT_EQ(ChineseUiFont(14).pixelSize(), 14);
}

TEST(MainWindow, UndecidedNamesHaveTheirOwnListAndTheEndSaysSo)
{
    // A reply that complains about the pace says nothing about the name, so it must count neither
    // as free nor as taken.
    FakeWhoisServer whois([](const std::string &) { return std::string("Queried interval is too short."); });
    MainWindowHarness ui(CnTable(whois.Address()), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetExtensions({"cn"});
    Find<QLineEdit>(&w, "edtDomainName")->setText(QStringLiteral("busy"));
    Find<QPushButton>(&w, "btStart")->click();
    ASSERT_TRUE(ui.WaitForIdle());
    EXPECT_EQ(Find<QTabBar>(&w, "JvTabBar1")->count(), 3);
    EXPECT_EQ(Find<QTabBar>(&w, "JvTabBar1")->tabText(2), QStringLiteral("未能确定 【共 1 个】"));
    EXPECT_EQ(Find<QTabBar>(&w, "JvTabBar1")->tabText(1), QStringLiteral("已经被注册的域名列表 【共 0 个】"));
    ASSERT_EQ(Find<QTreeView>(&w, "ListView3")->model()->rowCount(), 1);
    EXPECT_EQ(Find<QTreeView>(&w, "ListView3")->model()->index(0, 0).data().toString(), QStringLiteral("busy.cn"));
    EXPECT_EQ(Find<QTreeView>(&w, "ListView3")->model()->index(0, 2).data().toString(), QStringLiteral("查询过于频繁"));
    EXPECT_EQ(
        Find<QTreeView>(&w, "ListView3")->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("原因"));
    EXPECT_EQ(ui.Texts().back(),
        QStringLiteral("        搜索已经结束，但有 1 个域名未能确定，可以稍后再次查询。        \n\n"
                       "        未注册 0 个，已注册 0 个，未能确定 1 个。        "));
    // The tab bar and the page stack are separate widgets, so choosing a tab has to move the stack
    // to the page with the same index.
    Find<QTabBar>(&w, "JvTabBar1")->setCurrentIndex(2);
    EXPECT_EQ(Find<QStackedWidget>(&w, "PCSearch")->currentIndex(), 2);
}

TEST(MainWindow, InEnglishTheUndecidedListGivesItsReasonInEnglish)
{
    struct EnglishForTheTest {
        EnglishForTheTest() { UseUiLanguage(UiLanguage::English); }
        ~EnglishForTheTest() { UseUiLanguage(UiLanguage::Chinese); }
    } english;
    FakeWhoisServer whois([](const std::string &) { return std::string("Queried interval is too short."); });
    MainWindowHarness ui(CnTable(whois.Address()), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetExtensions({"cn"});
    Find<QLineEdit>(&w, "edtDomainName")->setText(QStringLiteral("busy"));
    Find<QPushButton>(&w, "btStart")->click();
    ASSERT_TRUE(ui.WaitForIdle());
    ASSERT_EQ(Find<QTreeView>(&w, "ListView3")->model()->rowCount(), 1);
    // The cell is worded in the language of the interface, while the row keeps a code that does
    // not depend on it. The same server reply is shown as "查询过于频繁" in Chinese.
    EXPECT_EQ(
        Find<QTreeView>(&w, "ListView3")->model()->index(0, 2).data().toString(), QStringLiteral("queried too often"));
    EXPECT_EQ(ui.List("ListView3").Row(0).reasonCode, ReasonCode::Throttled);
}

TEST(MainWindow, NamesTypedOrListedInAnyScriptAreAskedInTheirOwnIdnForm)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record\r\n"); });
    MainWindowHarness ui(CnTable(whois.Address()), Settings(2, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetExtensions({"cn"});
    // 小溪 in GBK is valid UTF-8 too ("СϪ"): the window hands on what was typed, not GBK.
    Find<QLineEdit>(&w, "edtDomainName")->setText(QStringLiteral("小溪"));
    Find<QPushButton>(&w, "btStart")->click();
    ASSERT_TRUE(ui.WaitForIdle());
    // Listed in its own script beside the form asked, and as long as it was typed.
    ASSERT_EQ(Find<QTreeView>(&w, "ListView1")->model()->rowCount(), 1);
    EXPECT_EQ(Find<QTreeView>(&w, "ListView1")->model()->index(0, 0).data().toString(),
        QStringLiteral("小溪.cn (xn--yetw64b.cn)"));
    // The length is that of the name as typed, 2 characters, and not the 11 of xn--yetw64b.
    EXPECT_EQ(Find<QTreeView>(&w, "ListView1")->model()->index(0, 1).data().toString(), QStringLiteral("2"));
    Find<QLineEdit>(&w, "EditPrefix")->setText(QStringLiteral("café"));
    // The prefix comes from the window as Unicode and the word from the list as GBK bytes, so both
    // must be brought to one form and joined before the IDN conversion. The label asked is a
    // single xn-- form of the whole "café小溪"; converting the parts separately would give another
    // name.
    ui.engine.dm->SetWordList({"\xD0\xA1\xCF\xAA"}); // the word list is kept in GBK
    Find<QComboBox>(&w, "cbSort")->setCurrentIndex(3);
    Find<QPushButton>(&w, "btStart")->click();
    ASSERT_TRUE(ui.WaitForIdle());
    EXPECT_EQ(whois.Queries(), (std::vector<std::string>{"xn--yetw64b.cn", "xn--caf-dma4877islxa.cn"}));
}

TEST(MainWindow, UndecidedNamesCanBeAskedAgainAndTheOtherListsStand)
{
    // The test changes this between the two runs while the answer function reads it, and being
    // atomic it stays well defined even if the server calls that function from another thread.
    std::atomic<bool> throttling{true};
    FakeWhoisServer whois([&](const std::string &query) {
        if (query.starts_with("kept"))
            return std::string("no matching record");
        return throttling ? std::string("Queried interval is too short.") : RegisteredAnswer(query);
    });
    // Written out instead of using Settings() to have MaxTries=1: a throttled name is given up
    // after one query. This is what makes the counts below exact, as busy.cn is asked once in each
    // run, 1 + 1 = 2.
    MainWindowHarness ui(CnTable(whois.Address()), "[Application]\r\nThreadCount=2\r\nMaxTries=1\r\n");
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetExtensions({"cn"});
    ui.engine.dm->SetWordList({"kept", "busy", "late"});
    Find<QComboBox>(&w, "cbSort")->setCurrentIndex(3);
    Find<QPushButton>(&w, "btStart")->click();
    ASSERT_TRUE(ui.WaitForIdle());
    ASSERT_EQ(ui.engine.dm->Results().UnknownCount(), 2);
    ASSERT_EQ(ui.engine.dm->Results().FreeCount(), 1);

    OpenPopup(Find<QTreeView>(&w, "ListView3"));
    EXPECT_FALSE(Find<QAction>(&w, "N11")->isEnabled()); // nothing focused yet
    EXPECT_TRUE(Find<QAction>(&w, "N12")->isEnabled());
    // From here on the server gives a real answer, so both undecided names, busy and late, must
    // move to the taken list: undecided goes from 2 to 0 and taken from 0 to 2.
    throttling = false;
    Find<QAction>(&w, "N12")->trigger();
    ASSERT_TRUE(ui.WaitForIdle());
    const TResultStore &results = ui.engine.dm->Results();
    EXPECT_EQ(results.UnknownCount(), 0);
    EXPECT_EQ(ui.List("ListView3").Count(), 0);
    EXPECT_EQ(results.TakenCount(), 2);
    EXPECT_EQ(results.FreeCount(), 1); // the first run's free name stays
    EXPECT_EQ(ui.List("ListView1").Count(), 1);
    EXPECT_EQ(Find<QTabBar>(&w, "JvTabBar1")->tabText(2), QStringLiteral("未能确定 【共 0 个】"));
    std::vector<std::string> asked = whois.Queries();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "kept.cn"), 1); // only the undecided were asked again
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "busy.cn"), 2);
}

TEST(MainWindow, AnUnfinishedRunIsOfferedAtStartAndGoesOnWithEveryNameListedOnce)
{
    // Stopped, or crashed long after its last saved state: the names filed
    // since are in the record log and are not asked again.
    for (const bool crashed : {false, true}) {
        // The second character decides: names such as 070 or 172 are free and the others
        // registered, so of the 1000 names 100 go to the free list and 900 to the taken one. Both
        // lists are needed to find every name again.
        FakeWhoisServer whois([](const std::string &query) {
            return query[1] == '7' ? std::string("no matching record") : RegisteredAnswer(query);
        });
        // Slows the run enough to be caught halfway: it must still be going when 300 names are
        // decided.
        whois.SetDelayMs(3);
        MainWindowHarness ui(CnTable(whois.Address()), Settings(2, false, "127.0.0.1:1"));
        ui.engine.dm->SetExtensions({"cn"});
        TForm_Main &first = *ui.window;
        Find<QCheckBox>(&first, "CheckBox1")->setChecked(false); // list the taken names too
        Find<QComboBox>(&first, "cbSort")->setCurrentIndex(1);   // sequential
        Find<QComboBox>(&first, "cbKind")->setCurrentIndex(1);   // digits
        // Three digits give 10 x 10 x 10 = 1000 names, the total that all checks below count on.
        Find<QSpinBox>(&first, "UpDownLen")->setValue(3);
        const QString state = first.StatePath();
        Find<QPushButton>(&first, "btStart")->click();
        ASSERT_TRUE(EngineHarness::WaitFor([&] { return whois.QueryCount() >= 50; }));
        // QFile::copy does not overwrite, so a copy left over must go first. The copy holds the
        // state from around the 50th query, well behind the 300 or more names decided by the time
        // of the stop.
        QFile::remove(state + QStringLiteral(".early"));
        ASSERT_TRUE(QFile::copy(state, state + QStringLiteral(".early")));
        ASSERT_TRUE(EngineHarness::WaitFor([&] { return ui.engine.dm->Results().Decided() >= 300; }));
        Find<QPushButton>(&first, "btStop")->click();
        const int64_t filedBefore = ui.engine.dm->Results().Decided();
        ASSERT_LT(filedBefore, 1000);
        // Puts the early state back in place of the one written at the stop. QFile::rename does
        // not overwrite either, hence the remove before it.
        if (crashed) {
            QFile::remove(state);
            QFile::rename(state + QStringLiteral(".early"), state);
        }
        const size_t askedBefore = whois.QueryCount();

        // The next start.
        ui.window = std::make_unique<TForm_Main>(*ui.engine.dm);
        ui.window->show();
        TForm_Main &next = *ui.window;
        Find<QCheckBox>(&next, "CheckBox1")->setChecked(false);
        // Both conditions are needed. Start may be enabled before the run has resumed, and the
        // last name may be decided before the run has finished its closing steps.
        ASSERT_TRUE(EngineHarness::WaitFor([&] {
            return ui.engine.dm->Results().Decided() == 1000 && Find<QPushButton>(&next, "btStart")->isEnabled();
        })) << crashed
            << ": " << ui.engine.dm->Results().Decided();
        // The question says which run: its mode, extensions and how far it got.
        const std::vector<QString> texts = ui.Texts();
        const auto question = std::find_if(texts.begin(), texts.end(), [](const QString &text) {
            return text.startsWith(QStringLiteral("        上次搜索未完成，是否继续？        "));
        });
        ASSERT_NE(question, texts.end());
        EXPECT_TRUE(question->contains(QStringLiteral("顺序方式生成，后缀 cn，已查 "))) << question->toStdString();
        EXPECT_FALSE(question->contains(QStringLiteral("已查 0 个"))) << question->toStdString();
        // A multiset keeps duplicates. Its size of 1000 and the 1000 distinct names in the set
        // made from it together show that no name is missing and none is listed twice.
        std::multiset<std::string> listed;
        for (const TResultListModel *list : {&ui.List("ListView1"), &ui.List("ListView2")}) {
            for (int row = 0; row < list->Count(); ++row)
                listed.insert(list->Row(row).domainName);
        }
        EXPECT_EQ(listed.size(), 1000u) << crashed;
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 1000u) << crashed;
        // Names filed before are not asked again (two in flight at the stop may be).
        EXPECT_LE(whois.QueryCount() - askedBefore, static_cast<size_t>(1000 - filedBefore + 2)) << crashed;
        // A run that came to its end leaves neither a state file nor a record log, so the next
        // start has nothing to offer.
        EXPECT_FALSE(QFile::exists(state));
        EXPECT_FALSE(QFile::exists(next.ResultLogPath()));
    }
}

TEST(MainWindow, AResumedRunShowsItsOwnRulesInTheRulePanel)
{
    FakeWhoisServer whois([](const std::string &) { return std::string("no matching record"); });
    whois.SetDelayMs(3);
    MainWindowHarness ui(CnTable(whois.Address()), Settings(2, false, "127.0.0.1:1"));
    const QString dictionary = ui.engine.dir.filePath(QStringLiteral("words.txt"));
    // 400 words at 3 ms a reply keep the run going well past the 20 queries after which it is
    // stopped, so there is something left to resume.
    std::string words;
    for (int word = 0; word < 400; ++word)
        words += "word" + std::to_string(word) + "\r\n";
    WriteFileAtomically(dictionary, words);
    ui.engine.dm->SetExtensions({"cn"});
    TForm_Main &first = *ui.window;
    Find<QComboBox>(&first, "cbSort")->setCurrentIndex(2);
    Find<QLineEdit>(&first, "EditLib")->setText(dictionary);
    Find<QSpinBox>(&first, "UpDownRepeat2")->setValue(2);
    Find<QLineEdit>(&first, "EditPrefix")->setText(QStringLiteral("my"));
    Find<QPushButton>(&first, "btStart")->click();
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return whois.QueryCount() >= 20; }));
    Find<QPushButton>(&first, "btStop")->click();
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return Find<QPushButton>(&first, "btStart")->isEnabled(); }));
    const int64_t decidedBefore = ui.engine.dm->Results().Decided();
    ASSERT_GT(decidedBefore, 0);

    // The next start goes on with the dictionary run, and its panel says so.
    whois.SetDelayMs(FakeWhoisServer::NeverAnswer);
    ui.window = std::make_unique<TForm_Main>(*ui.engine.dm);
    ui.window->show();
    TForm_Main &next = *ui.window;
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return next.SearchControl().IsRunning(); }));
    // The question names the file that going on reads, whole.
    const std::vector<QString> texts = ui.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString &text) {
        return text.startsWith(QStringLiteral("        上次搜索未完成，是否继续？        "))
            && text.contains(QStringLiteral("字典方式生成 ") + dictionary + QStringLiteral("，后缀 cn"));
    }));
    // The new window was given none of these values by the test, so they must come from the saved
    // run: mode, page, file, repeat count, prefix and extension. The mode box is disabled as in
    // any run under way.
    EXPECT_EQ(Find<QComboBox>(&next, "cbSort")->currentText(), QStringLiteral("字典方式生成"));
    EXPECT_EQ(Find<QStackedWidget>(&next, "PCContent")->currentWidget(), Find<QWidget>(&next, "tsSecond"));
    EXPECT_EQ(Find<QLineEdit>(&next, "EditLib")->text(), dictionary);
    EXPECT_EQ(Find<QLineEdit>(&next, "EditRepeat2")->text(), QStringLiteral("2"));
    EXPECT_EQ(Find<QLineEdit>(&next, "EditPrefix")->text(), QStringLiteral("my"));
    EXPECT_EQ(Find<QLineEdit>(&next, "EditExt")->text(), QStringLiteral("cn"));
    EXPECT_FALSE(Find<QComboBox>(&next, "cbSort")->isEnabled());
    // Its counter goes on from the names listed before, out of the whole run.
    ASSERT_TRUE(EngineHarness::WaitFor([&] { return next.SearchControl().Progress().Done() >= decidedBefore; }));
    EXPECT_EQ(next.SearchControl().Progress().Total(), std::optional<int64_t>(400)); // 400 words under cn
    EXPECT_TRUE(next.close());
}

TEST(RunCaptions, SayWhatTheListsHoldAndWhatTheRunDoes)
{
    EngineHarness engine(std::string(), Settings(1, false, "127.0.0.1:1"));
    TResultStore &store = engine.dm->Results();
    // The captions are tested with a store and a run control alone. No search is started: the test
    // fills the store and sends the control's signals itself.
    TRunCaptions captions(store, *engine.control);
    // The spies are connected before Reset() so that they catch the captions it sends. Calling
    // last() on a spy that has recorded nothing is not allowed, so each caption must have been
    // sent at least once before it is read.
    QSignalSpy status(&captions, &TRunCaptions::StatusCaptionChanged);
    QSignalSpy freeTab(&captions, &TRunCaptions::FreeTabCaptionChanged);
    QSignalSpy takenTab(&captions, &TRunCaptions::TakenTabCaptionChanged);
    QSignalSpy unknownTab(&captions, &TRunCaptions::UnknownTabCaptionChanged);
    QSignalSpy tray(&captions, &TRunCaptions::TrayHintChanged);
    const auto decided = [](const char *name, Verdict verdict) {
        return TDecidedName{.domainName = name, .labelLength = 1, .verdict = verdict};
    };

    store.Reset();
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("（正在准备搜索进程，请稍候...）"));
    EXPECT_EQ(freeTab.last().at(0).toString(), QStringLiteral("还没有被注册的域名列表 【共 0 个】"));
    EXPECT_EQ(unknownTab.last().at(0).toString(), QStringLiteral("未能确定 【共 0 个】"));
    for (const char *name : {"a.cn", "b.cn"})
        store.Add(decided(name, Verdict::Free));
    store.Add(decided("c.com", Verdict::Taken));
    store.Add(decided("d.info", Verdict::Taken));
    // Taken before the flush, as a baseline. Two free and two taken names are waiting but none
    // undecided, so this caption must not be sent again.
    const qsizetype unknownBefore = unknownTab.count();
    // Added names reach the captions in one batch here. The status names the last one added,
    // d.info, whatever its verdict.
    store.Flush();
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("（已经检查域名 d.info 的注册情况...）"));
    EXPECT_EQ(freeTab.last().at(0).toString(), QStringLiteral("还没有被注册的域名列表 【共 2 个】"));
    // Taken names are hidden until told otherwise, and the caption then adds how many. After
    // SetTakenHidden(false) the count stays at 2 and the addition goes away, without another
    // flush.
    EXPECT_EQ(takenTab.last().at(0).toString(), QStringLiteral("已经被注册的域名列表 【共 2 个】 2 个已隐藏"));
    EXPECT_EQ(tray.last().at(0).toString(), QStringLiteral("搜索到未注册域名 2 个"));
    EXPECT_EQ(unknownTab.count(), unknownBefore); // what did not change is not sent again

    captions.SetTakenHidden(false);
    EXPECT_EQ(takenTab.last().at(0).toString(), QStringLiteral("已经被注册的域名列表 【共 2 个】"));
    emit engine.control->Stopping();
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("（正在停止搜索进程，请稍候...）"));
    emit engine.control->RunEnded(true);
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("（已经准备好，随时可以开始进行域名搜索了～）"));
}
