/*
 * Turns a list of Chinese text into pinyin, taking the input one line at a time. The constructor
 * sets two text boxes side by side with the convert button between them. That button runs
 * ConvertLines, which reads the left box and appends to the right one, so the results of several
 * conversions can collect there.
 */
#include "ui/pForm_BatchConvertPY.h"

#include "pinyin/PinyinLine.h"
#include "ui/MessageBox.h"
#include "ui/WidgetNames.h"
#include "util/TextTools.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_BatchConvertPY::TForm_BatchConvertPY(QWidget *parent) : TSecondaryWindow(tr("中文转换"), parent)
{
    setObjectName(QStringLiteral("Form_BatchConvertPY"));
    setWindowTitle(tr("批量转换中文到拼音"));
    auto *row = new QHBoxLayout;
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setToolTip(tr("输入的中文词组列表"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row->addWidget(Memo1, 1);
    auto *middle = new QVBoxLayout;
    Button1 = Named(new QPushButton(tr("转换到拼音"), this), "Button1");
    // With auto-default off, Enter pressed elsewhere in the window does not set off a conversion.
    Button1->setAutoDefault(false);
    middle->addStretch();
    middle->addWidget(Button1);
    middle->addStretch();
    row->addLayout(middle);
    Memo2 = Named(new QPlainTextEdit(this), "Memo2");
    Memo2->setToolTip(tr("转换出的拼音列表"));
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row->addWidget(Memo2, 1);
    BodyLayout()->addLayout(row, 1);
    CheckBox1 = Named(new QCheckBox(tr("自动删除拼音间的空格"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    BodyLayout()->addWidget(CheckBox1);
    BitBtn2 = Named(new QPushButton(tr("关闭"), this), "BitBtn2");
    BitBtn2->setAutoDefault(false);
    ButtonLayout()->addWidget(BitBtn2);

    // The close button comes before the check box in the tab order, although it is created after
    // it.
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Memo2);
    setTabOrder(Memo2, BitBtn2);
    setTabOrder(BitBtn2, CheckBox1);
    resize(480, 360);
    connect(Button1, &QPushButton::clicked, this, &TForm_BatchConvertPY::ConvertLines);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_BatchConvertPY::reject);
}

void TForm_BatchConvertPY::ConvertLines()
{
    // Answering no keeps the earlier pinyin, and the new lines go below it.
    if (!IsBlank(Memo2->toPlainText()) && MessageBox::Question(this, tr("      要清空当前的拼音列表吗？      ")))
        Memo2->clear();
    if (IsBlank(Memo1->toPlainText())) {
        MessageBox::Plain(this, tr("     请先输入您要进行转换的中文词组列表。     "));
        Memo1->setFocus();
        return;
    }
    // split() keeps empty parts, so a blank line between two names is passed on too: "a\n\nb"
    // makes three rounds.
    for (const QString &line : Memo1->toPlainText().split(QLatin1Char('\n'))) {
        Memo2->appendPlainText(QString::fromLatin1(PinyinOfLine(line, BatchSpellStyle(CheckBox1->isChecked()))));
    }
    MessageBox::Plain(this,
        tr("     您好，已经完成中文名称到汉语拼音的转换。     \r\r     "
           "由于多音字的原因，本转换建议只作为参考使用。     "));
}
