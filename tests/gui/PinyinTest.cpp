/*
 * Checks the conversion of Chinese names to pinyin in the main window's panel and in the batch
 * dialog. The panel turns Edit1 into Edit2, started by the button or by Enter in Edit3. The batch
 * dialog converts Memo1 into Memo2 line by line and asks before it clears results already there.
 * Both report success with the same text, kDone.
 */
#include "MainWindowHarness.h"
#include "ui/pForm_BatchConvertPY.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kDone = QStringLiteral(
    "     您好，已经完成中文名称到汉语拼音的转换。     \r\r     由于多音字的原因，本转换建议只作为参考使用。     ");

} // namespace

TEST(PinyinPanel, ConvertsOnTheButtonAndOnEnterInBothEdits)
{
    MainWindowHarness ui(WhoisSection("cn", "127.0.0.1:1", "x"), Settings(1, false, "127.0.0.1:1"));
    TForm_Main &w = *ui.window;
    Find<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("中国"));
    Find<QPushButton>(&w, "Button2")->click();
    EXPECT_EQ(Find<QLineEdit>(&w, "Edit2")->text(), QStringLiteral("zhong guo"));
    EXPECT_EQ(Find<QLineEdit>(&w, "Edit2")->toolTip(), QStringLiteral("zhong guo"));
    EXPECT_EQ(ui.Texts().back(), kDone);

    Find<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("公司"));
    Find<QLineEdit>(&w, "Edit3")->setText(QStringLiteral("abc.com"));
    // Enter in Edit3 converts the text of Edit1 and leaves Edit3 as it was. Key_Return here and
    // Key_Enter below are the main and the keypad key, which Qt reports as different keys.
    QTest::keyClick(Find<QLineEdit>(&w, "Edit3"), Qt::Key_Return);
    EXPECT_EQ(Find<QLineEdit>(&w, "Edit2")->text(), QStringLiteral("gong si"));
    EXPECT_EQ(Find<QLineEdit>(&w, "Edit3")->text(), QStringLiteral("abc.com"));

    // A refused conversion must leave the previous result in place and move the focus to the empty
    // field.
    Find<QLineEdit>(&w, "Edit1")->clear();
    QTest::keyClick(Find<QLineEdit>(&w, "Edit3"), Qt::Key_Enter);
    EXPECT_EQ(ui.Texts().back(), QStringLiteral("     请先输入您要进行转换的中文名称。     "));
    EXPECT_EQ(w.focusWidget(), Find<QLineEdit>(&w, "Edit1"));
    EXPECT_EQ(Find<QLineEdit>(&w, "Edit2")->text(), QStringLiteral("gong si"));
}

TEST(PinyinPanel, BatchDialogLineForLine)
{
    bool clear = true;
    // Captures clear by reference, so assigning it later changes the answer to the next question.
    MessageBox::SetAutoAnswer([&](const MessageBox::Shown &) { return clear; });
    TForm_BatchConvertPY dialog;
    dialog.show();
    dialog.Button1->click();
    EXPECT_EQ(MessageBox::Recorded().back().text, QStringLiteral("     请先输入您要进行转换的中文词组列表。     "));
    EXPECT_EQ(dialog.focusWidget(), dialog.Memo1);

    // The empty middle line must come out as an empty line, or results would no longer stand
    // beside their sources.
    dialog.Memo1->setPlainText(QStringLiteral("中国\n\n公司"));
    dialog.Button1->click();
    EXPECT_EQ(dialog.Memo2->toPlainText(), QStringLiteral("zhongguo\n\ngongsi"));
    EXPECT_EQ(MessageBox::Recorded().back().text, kDone);

    clear = false; // No: the new block follows the old one
    // With the box checked the syllables are joined ("zhongguo"); unchecked, they are separated by
    // blanks ("zhong guo").
    dialog.CheckBox1->setChecked(false);
    dialog.Button1->click();
    EXPECT_EQ(dialog.Memo2->toPlainText(), QStringLiteral("zhongguo\n\ngongsi\nzhong guo\n\ngong si"));
    // The question is the last message but one, because the completion message follows it.
    EXPECT_EQ(MessageBox::Recorded()[MessageBox::Recorded().size() - 2].text,
        QStringLiteral("      要清空当前的拼音列表吗？      "));

    clear = true; // Yes: replaced
    dialog.Button1->click();
    EXPECT_EQ(dialog.Memo2->toPlainText(), QStringLiteral("zhong guo\n\ngong si"));

    // With an empty list and results present, the question still comes first.
    dialog.Memo1->clear();
    MessageBox::Recorded().clear();
    clear = false;
    dialog.Button1->click();
    // The question and one message after it; answering No keeps the old results even though there
    // is nothing to convert.
    ASSERT_EQ(MessageBox::Recorded().size(), 2u);
    EXPECT_TRUE(MessageBox::Recorded()[0].question);
    EXPECT_EQ(dialog.Memo2->toPlainText(), QStringLiteral("zhong guo\n\ngong si"));
    MessageBox::ClearAutoAnswer();
}
