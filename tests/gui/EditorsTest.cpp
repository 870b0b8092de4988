/*
 * Drives the character-list, word-list and extension-selector dialogs through their real widgets
 * and checks what ends up in the shared TDM_Common store. The first two are built directly on a
 * store of the test's own, edited, confirmed or cancelled, then reopened to show that the store is
 * what carries the data. The selector is instead opened from a harness main window, found again
 * among the application's top-level widgets, and commits its ticks when it hides. One test runs a
 * whole query against a fake server to show the order in which words and extensions combine.
 */
#include "FakeServers.h"
#include "MainWindowHarness.h"
#include "ui/editors/pForm_CharList.h"
#include "ui/editors/pForm_ExtList.h"
#include "ui/editors/pForm_WordBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Answers every message box while a test runs, so a click that raises one does not wait for a
// user. The hook is static, hence the destructor clears it and it cannot leak into the next test.
struct Editors : ::testing::Test {
    TDM_Common dm;
    Editors()
    {
        MessageBox::SetAutoAnswer([](const MessageBox::Shown &) { return true; });
    }
    ~Editors() override { MessageBox::ClearAutoAnswer(); }
};

// Hidden selectors are included, since topLevelWidgets() lists widgets whether or not they show.
// An empty result therefore means the objects are destroyed, not merely closed.
std::vector<TForm_ExtList *> Selectors()
{
    std::vector<TForm_ExtList *> selectors;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *selector = qobject_cast<TForm_ExtList *>(top))
            selectors.push_back(selector);
    return selectors;
}

// The extension selector the window opened, while it shows.
TForm_ExtList *OpenSelector()
{
    for (TForm_ExtList *selector : Selectors())
        if (selector->isVisible())
            return selector;
    return nullptr;
}

} // namespace

TEST_F(Editors, CharListStoresWithoutBlanksAndShowsItAgain)
{
    {
        // The inner scope destroys this editor before the next is built, so the text seen there
        // can only have come from dm.
        TForm_CharList editor(dm);
        editor.show();
        editor.EditInput->setText(QStringLiteral("a b c"));
        editor.BitBtn1->click();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    }
    EXPECT_EQ(dm.CustomChars(), "abc");
    TForm_CharList again(dm);
    again.show();
    EXPECT_EQ(again.EditInput->text(), QStringLiteral("abc"));
    again.EditInput->setText(QStringLiteral("xyz"));
    again.BitBtn2->click();
    EXPECT_EQ(dm.CustomChars(), "abc"); // cancel stores nothing
}

TEST_F(Editors, CharListButtonsPreviewAndEmptyList)
{
    TForm_CharList editor(dm);
    editor.show();
    editor.EditInput->setText(QStringLiteral("Ab"));
    editor.Button2->click();
    // The typed text is lowered and kept, and the alphabet is appended without removing
    // duplicates: "Ab" gives "ab" plus 26 letters.
    EXPECT_EQ(editor.EditInput->text(), QStringLiteral("ababcdefghijklmnopqrstuvwxyz"));

    editor.EditInput->clear();
    editor.Button1->click();
    EXPECT_EQ(editor.EditInput->text(), QStringLiteral("0123456789"));
    editor.Button3->click();
    const QStringList lines = editor.MemoPreview->toPlainText().split(QLatin1Char('\n'));
    // A heading, a rule and 100 entries. Entry n is at lines[n + 2], so lines[101] holds number
    // 99, padded to six places.
    ASSERT_EQ(lines.size(), 102);
    EXPECT_EQ(lines[0], QStringLiteral("以6位长度显示进行测试(前100个)"));
    EXPECT_EQ(lines[1], QString(47, QLatin1Char('-')));
    EXPECT_EQ(lines[2], QStringLiteral("000000"));
    EXPECT_EQ(lines[101], QStringLiteral("000099"));
    EXPECT_EQ(editor.MemoPreview->textCursor().position(), 0);
    EXPECT_EQ(MessageBox::Recorded().back().text, QStringLiteral("        预览列表生成完毕。        "));
    EXPECT_TRUE(dm.CustomChars().empty()); // a preview stores nothing

    editor.EditInput->setText(QStringLiteral("x"));
    editor.Button3->click(); // a one-character list: a preview that ends
    // One character over six places has a single combination, so only one entry follows the
    // heading and the rule.
    EXPECT_EQ(editor.MemoPreview->toPlainText().split(QLatin1Char('\n')).size(), 3);

    // Blanks are stripped before the emptiness check, so two spaces count as an empty list: the
    // dialog stays open and nothing is stored.
    editor.EditInput->setText(QStringLiteral("  "));
    editor.BitBtn1->click();
    EXPECT_EQ(MessageBox::Recorded().back().text, QStringLiteral("   自定义列表不能为空，请输入后再继续操作。   "));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(dm.CustomChars().empty());
}

TEST_F(Editors, WordBoxDropsBlankLinesAndKeepsTheRest)
{
    {
        TForm_WordBox editor(dm);
        editor.show();
        // Five lines go in and three survive: the empty one and the one of two spaces are dropped.
        // Unlike the character list, " x " keeps its blanks, and the repeated "abc" stays.
        editor.Memo1->setPlainText(QStringLiteral("abc\n\n  \n x \nabc"));
        editor.BitBtn1->click();
        EXPECT_EQ(MessageBox::Recorded().back().text, QStringLiteral("         已经更新域名单词列表。         "));
    }
    EXPECT_EQ(dm.WordList(), (std::vector<std::string>{"abc", " x ", "abc"}));
    TForm_WordBox again(dm);
    again.show();
    EXPECT_EQ(again.Memo1->toPlainText(), QStringLiteral("abc\n x \nabc"));
    again.Memo1->setPlainText(QStringLiteral("other"));
    again.BitBtn2->click();
    EXPECT_EQ(dm.WordList().size(), 3u);
}

TEST(ExtensionSelector, KeepsEnumerationOrderAndFallsBackToCom)
{
    MainWindowHarness ui(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    Find<QToolButton>(&w, "SBExtList")->click();
    auto *selector = OpenSelector();
    ASSERT_NE(selector, nullptr);
    // Must hold before the rows are used, because item() returns null for a row out of range.
    ASSERT_EQ(selector->cbDomain->count(), 33);
    EXPECT_EQ(selector->cbDomain->item(32)->text(), QStringLiteral("ru"));
    EXPECT_EQ(selector->cbDomain->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(selector->cbDomain->currentRow(), 0);
    // Eight whole rows show, the eighth not clipped.
    const QRect eighth = selector->cbDomain->visualItemRect(selector->cbDomain->item(7));
    EXPECT_EQ(eighth.height(), 18);
    // QRect::bottom() is the last pixel inside the rectangle, so it is compared with height() - 1;
    // the ninth row has to start below that.
    EXPECT_LE(eighth.bottom(), selector->cbDomain->viewport()->height() - 1);
    EXPECT_GT(selector->cbDomain->visualItemRect(selector->cbDomain->item(8)).top(),
        selector->cbDomain->viewport()->height() - 1);
    // Ticked in the reverse of row order, so the result "com, net, cn" proves that rows, not
    // clicks, set the order.
    selector->cbDomain->item(10)->setCheckState(Qt::Checked);                 // cn
    selector->cbDomain->item(1)->setCheckState(Qt::Checked);                  // net
    EXPECT_EQ(Find<QLineEdit>(&w, "EditExt")->text(), QStringLiteral("com")); // not refreshed while open
    selector->hide();                                                         // the user clicks elsewhere
    EXPECT_EQ(ui.engine.dm->Extensions(), (std::vector<std::string>{"com", "net", "cn"}));
    EXPECT_EQ(Find<QLineEdit>(&w, "EditExt")->text(), QStringLiteral("com, net, cn"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EditExt")->toolTip(), QStringLiteral("com, net, cn"));
    // Runs the pending deleteLater() without returning to an event loop. The old selector pointer
    // dangles from here until it is assigned again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Selectors().empty()); // gone for good

    QTest::keyClick(Find<QLineEdit>(&w, "EditExt"), Qt::Key_A); // any character opens it
    selector = OpenSelector();
    ASSERT_NE(selector, nullptr);
    // Unticks com as well; the stored list then falls back to com instead of becoming empty.
    for (int row = 0; row < selector->cbDomain->count(); ++row)
        selector->cbDomain->item(row)->setCheckState(Qt::Unchecked);
    selector->hide();
    EXPECT_EQ(ui.engine.dm->Extensions(), std::vector<std::string>{"com"});
    EXPECT_EQ(Find<QLineEdit>(&w, "EditExt")->text(), QStringLiteral("com"));
}

TEST(ExtensionSelector, WorksFromTheKeyboardAndTheSummaryShowsItsStart)
{
    MainWindowHarness ui(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    EXPECT_TRUE(Find<QToolButton>(&w, "SBExtList")->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(Find<QLineEdit>(&w, "EditExt"), Qt::Key_Down, Qt::AltModifier);
    auto *selector = OpenSelector();
    ASSERT_NE(selector, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(selector->cbDomain->hasFocus());
    // The current row starts at 0, so each Down lands on the row of the loop counter and Space
    // ticks it. Rows 1 to 20 plus the already ticked com make the 21 extensions expected below.
    for (int row = 1; row <= 20; ++row) {
        QTest::keyClick(selector->cbDomain, Qt::Key_Down);
        QTest::keyClick(selector->cbDomain, Qt::Key_Space);
    }
    EXPECT_EQ(selector->cbDomain->item(20)->checkState(), Qt::Checked);
    // Escape keeps the ticks: it closes the selector with the same commit as hiding it.
    QTest::keyClick(selector->cbDomain, Qt::Key_Escape);
    EXPECT_EQ(ui.engine.dm->Extensions().size(), 21u);
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditExt")->text().startsWith(QStringLiteral("com, net, org")));
    EXPECT_EQ(Find<QLineEdit>(&w, "EditExt")->cursorPosition(), 0); // the start of a long summary is what shows
}

TEST(ExtensionSelector, WordListRunReachesTheServerInWorkerOrder)
{
    // Declared before the harness so that it is destroyed after it and outlives the window's
    // queries.
    FakeWhoisServer whois([](const std::string &query) { return RegisteredAnswer(query); });
    MainWindowHarness ui(WhoisSection("com", whois.Address(), "No match for")
            + WhoisSection("cn", whois.Address(), "no matching record"),
        Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    ui.engine.dm->SetWordList({"one", "two", "three"});
    ui.engine.dm->SetExtensions({"com", "cn"});
    Find<QComboBox>(&w, "cbSort")->setCurrentIndex(3);
    Find<QPushButton>(&w, "btStart")->click();
    ASSERT_TRUE(ui.WaitForIdle());
    // Words form the outer loop and extensions the inner one: 3 words by 2 extensions give 6
    // queries. Both sections point at the same server, so it sees the full sequence.
    EXPECT_EQ(
        whois.Queries(), (std::vector<std::string>{"one.com", "one.cn", "two.com", "two.cn", "three.com", "three.cn"}));
}

TEST(ExtensionSelector, OpensToTheLeftAtTheScreensRightEdge)
{
    MainWindowHarness ui(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    const int screenWidth = Find<QLineEdit>(&w, "EditExt")->screen()->geometry().width();
    w.move(screenWidth - Find<QLineEdit>(&w, "EditExt")->mapTo(&w, QPoint(0, 0)).x() - 5,
        w.y()); // the edit starts 5 px before the edge
    QCoreApplication::processEvents();
    const QPoint corner = Find<QLineEdit>(&w, "EditExt")->mapToGlobal(QPoint(0, 0));
    // Confirms the setup: a selector at least as wide as the button could not fit to the right of
    // this corner.
    ASSERT_LT(screenWidth, corner.x() + Find<QToolButton>(&w, "SBExtList")->width());
    Find<QToolButton>(&w, "SBExtList")->click();
    QWidget *selector = OpenSelector();
    ASSERT_NE(selector, nullptr);
    // The selector is as wide as edit and button together and ends 2 px left of the edit. With a
    // corner at 795 and widths of 200 and 20, x is 795 - 2 - 220 = 573.
    EXPECT_EQ(selector->x(),
        corner.x() - 2 - (Find<QLineEdit>(&w, "EditExt")->width() + Find<QToolButton>(&w, "SBExtList")->width()));
    EXPECT_EQ(selector->y(), corner.y() + Find<QLineEdit>(&w, "EditExt")->height());
    EXPECT_EQ(selector->width(), Find<QLineEdit>(&w, "EditExt")->width() + Find<QToolButton>(&w, "SBExtList")->width());
    selector->hide();
}
