/*
 * Edits the word list as plain text and replaces the stored list as a whole. FormActivate turns
 * the stored GBK words into lines of Unicode text, and KeepWords turns the lines back; the cancel
 * button stores nothing.
 */
#include "ui/editors/pForm_WordBox.h"

#include "engine/DataModule.h"
#include "ui/MessageBox.h"
#include "ui/WidgetNames.h"
#include "util/TextTools.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_WordBox::TForm_WordBox(TDM_Common &dm, QWidget *parent) : TSecondaryWindow(tr("域名单词列表"), parent), dm_(dm)
{
    setObjectName(QStringLiteral("Form_WordBox"));
    auto *label = Named(new QLabel(tr("输入要查找的域名名称到以下列表中，每行一个，不含域名后缀："), this), "Label1");
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    BodyLayout()->addWidget(label);
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BodyLayout()->addWidget(Memo1, 1);
    BitBtn1 = Named(new QPushButton(tr("确定"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(tr("取消"), this), "BitBtn2");
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    ButtonLayout()->addWidget(BitBtn1);
    ButtonLayout()->addWidget(BitBtn2);
    resize(420, 400);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm_WordBox::KeepWords);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_WordBox::reject);
}

// An empty stored list empties the editor, whereas TForm_CharList leaves its field alone in that
// case.
void TForm_WordBox::FormActivate()
{
    QStringList lines;
    for (const std::string &word : dm_.WordList())
        lines.append(GbkToQString(word));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm_WordBox::KeepWords()
{
    std::vector<std::string> words = SplitTextLines(QStringToGbk(Memo1->toPlainText()));
    // Drops blank lines, so an empty line between two names adds no word. Duplicates are not
    // looked for here.
    std::erase_if(words, [](const std::string &word) { return IsBlank(word); });
    // Stored before the message opens: when the message closes, this window may be activated again
    // and filled from the stored list.
    dm_.SetWordList(std::move(words));
    MessageBox::Plain(this, tr("         已经更新域名单词列表。         "));
    accept();
}
