/*
 * Edits the characters from which names are generated and shows a sample of counting in them.
 * FormActivate loads the kept characters into EditInput, the insert buttons extend that text, and
 * PreviewCounting reads it without storing anything. Only KeepCharacters writes to the data
 * module, so leaving by the cancel button keeps the earlier list. The field holds Unicode text,
 * while the data module and the counting take GBK bytes.
 */
#include "ui/editors/pForm_CharList.h"

#include "engine/DataModule.h"
#include "ui/MessageBox.h"
#include "ui/WidgetNames.h"
#include "util/NameTools.h"
#include "util/TextTools.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *BoldLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = Named(new QLabel(text, parent), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Removes spaces anywhere in the text, not just at the ends: "a b c" becomes "abc". Tabs and other
// white space stay. The parameter is a copy, so the caller's text is untouched.
QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

TForm_CharList::TForm_CharList(TDM_Common &dm, QWidget *parent)
    : TSecondaryWindow(tr("域名 - 自定义字符列表"), parent), dm_(dm)
{
    setObjectName(QStringLiteral("Form_CharList"));
    // Changes the window title alone; the header band keeps the longer title given to the base
    // constructor.
    setWindowTitle(tr("自定义字符列表"));
    QVBoxLayout *body = BodyLayout();
    body->addWidget(BoldLabel(tr("请填写你的字符列表，以便进行域名的自动生成："), "Label1", this));
    EditInput = Named(new QLineEdit(this), "EditInput");
    body->addWidget(EditInput);
    auto *note
        = Named(new QLabel(tr("请根据域名注册商的要求，填写合适的字符以便进行域名搜索，不被允许的字符将使得域名不能"
                              "被有效的检查(空格将会被自动删除，请将你所希望被包含的字符一串的输入即可)。"),
                    this),
            "Label4");
    note->setWordWrap(true);
    body->addWidget(note);
    auto *insertRow = new QHBoxLayout;
    Button1 = Named(new QPushButton(tr("插入数字列表"), this), "Button1");
    Button2 = Named(new QPushButton(tr("插入字母列表"), this), "Button2");
    insertRow->addWidget(Button1);
    insertRow->addWidget(Button2);
    insertRow->addStretch();
    body->addLayout(insertRow);
    body->addWidget(BoldLabel(tr("域名预览列表："), "Label3", this));
    MemoPreview = Named(new QPlainTextEdit(this), "MemoPreview");
    MemoPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body->addWidget(MemoPreview, 1);
    Button3 = Named(new QPushButton(tr("测试预览列表"), this), "Button3");
    auto *previewRow = new QHBoxLayout;
    previewRow->addWidget(Button3);
    previewRow->addStretch();
    body->addLayout(previewRow);

    BitBtn1 = Named(new QPushButton(tr("确定"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(tr("取消"), this), "BitBtn2");
    ButtonLayout()->addWidget(BitBtn1);
    ButtonLayout()->addWidget(BitBtn2);
    // Push buttons in a dialog are auto-default at first, so Enter in EditInput would press one of
    // them.
    for (QPushButton *button : {Button1, Button2, Button3, BitBtn1, BitBtn2})
        button->setAutoDefault(false);

    setTabOrder(EditInput, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, MemoPreview);
    setTabOrder(MemoPreview, Button3);
    setTabOrder(Button3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    resize(460, 420);

    connect(Button1, &QPushButton::clicked, this, &TForm_CharList::AddDigits);
    connect(Button2, &QPushButton::clicked, this, &TForm_CharList::AddLetters);
    connect(Button3, &QPushButton::clicked, this, &TForm_CharList::PreviewCounting);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_CharList::KeepCharacters);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_CharList::reject);
}

// Replaces the field's text with the kept characters; when none are kept, the field stays as it
// is.
void TForm_CharList::FormActivate()
{
    if (!dm_.CustomChars().empty())
        EditInput->setText(GbkToQString(dm_.CustomChars()));
}

void TForm_CharList::AddDigits()
{
    EditInput->setText(EditInput->text() + QStringLiteral("0123456789"));
}

// Lowers the whole field, not only the added letters: "AB1" becomes "ab1" followed by a to z.
// Characters outside A to Z are left alone.
void TForm_CharList::AddLetters()
{
    QString text = EditInput->text() + QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    for (QChar &c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    }
    EditInput->setText(text);
}

void TForm_CharList::PreviewCounting()
{
    // Blank input ends here without a message, unlike in KeepCharacters.
    if (IsBlank(EditInput->text()))
        return;
    const std::string alphabet = QStringToGbk(WithoutBlanks(EditInput->text()));
    QStringList lines = {tr("以6位长度显示进行测试(前100个)"), QString(47, QLatin1Char('-'))};
    const int base = static_cast<int>(alphabet.size());
    // A one-character list can only count to its first value.
    const int values = base < 2 ? 1 : 100;
    // For "abc" the base is 3, the pad character is "a" and the values run from 0 to 99; for "a"
    // alone only 0 is shown.
    for (int value = 0; value < values; ++value)
        lines.append(GbkToQString(IntToBaseStr(value, 6, base, alphabet, alphabet.substr(0, 1))));
    MemoPreview->setPlainText(lines.join(QLatin1Char('\n')));
    // textCursor returns a copy, so the moved cursor has to be set back for the view to stand at
    // the heading.
    QTextCursor start = MemoPreview->textCursor();
    start.movePosition(QTextCursor::Start);
    MemoPreview->setTextCursor(start);
    MessageBox::Plain(this, tr("        预览列表生成完毕。        "));
}

void TForm_CharList::KeepCharacters()
{
    // A blank list is refused before anything is stored, and the dialog stays open for another
    // try.
    if (IsBlank(EditInput->text())) {
        MessageBox::Plain(this, tr("   自定义列表不能为空，请输入后再继续操作。   "));
        return;
    }
    dm_.SetCustomChars(QStringToGbk(WithoutBlanks(EditInput->text())));
    accept();
}
