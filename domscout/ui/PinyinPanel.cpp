/*
 * Builds a fixed-width column of edits and buttons and carries out their actions. A Chinese name
 * goes from the first edit as GBK bytes to the spelling routine, and the result lands in a
 * read-only edit. A domain name is trimmed, made into a web address and opened on the desktop. An
 * event filter on the two editable fields routes Enter to the conversion.
 */
#include "ui/PinyinPanel.h"

#include "engine/WebLinks.h"
#include "pinyin/HzSpell.h"
#include "ui/MessageBox.h"
#include "ui/OpenAddress.h"
#include "ui/WidgetNames.h"
#include "ui/pForm_BatchConvertPY.h"
#include "util/TextTools.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPinyinPanel::TPinyinPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel9"));
    setFixedWidth(150);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    outer->addWidget(bevel);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(8, 10, 8, 10);
    outer->addLayout(column, 1);

    column->addWidget(Named(new QLabel(tr("中文名称："), this), "Label29"));
    chineseName_ = Named(new QLineEdit(this), "Edit1");
    column->addWidget(chineseName_);
    column->addWidget(Named(new QLabel(tr("汉语拼音："), this), "Label30"));
    pinyin_ = Named(new QLineEdit(this), "Edit2");
    pinyin_->setReadOnly(true);
    pinyin_->setStyleSheet(QStringLiteral("background: rgb(255, 251, 240);"));
    column->addWidget(pinyin_);
    auto *buttons = new QHBoxLayout;
    auto *convert = Named(new QPushButton(tr("转换"), this), "Button2");
    auto *batch = Named(new QPushButton(tr("批量"), this), "Button5");
    buttons->addWidget(convert);
    buttons->addWidget(batch);
    column->addLayout(buttons);
    column->addSpacing(16);
    column->addWidget(Named(new QLabel(tr("域名全称："), this), "Label5"));
    domainName_ = Named(new QLineEdit(this), "Edit3");
    column->addWidget(domainName_);
    auto *lookUp = Named(new QPushButton(tr("查询注册信息"), this), "Button4");
    column->addWidget(lookUp);
    column->addStretch();

    connect(convert, &QPushButton::clicked, this, &TPinyinPanel::ConvertToPinyin);
    connect(batch, &QPushButton::clicked, this, &TPinyinPanel::OpenBatchConversion);
    connect(lookUp, &QPushButton::clicked, this, &TPinyinPanel::LookUpRegistration);
    // Installed once both edits exist, since eventFilter recognises its targets by comparing
    // against these two pointers.
    chineseName_->installEventFilter(this);
    domainName_->installEventFilter(this);
}

bool TPinyinPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in either edit converts (and never reaches the edit).
    if ((watched == chineseName_ || watched == domainName_) && event->type() == QEvent::KeyPress) {
        // The cast relies on the type check above: a KeyPress event is a QKeyEvent.
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both
        // are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ConvertToPinyin();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPinyinPanel::ConvertToPinyin()
{
    if (chineseName_->text().isEmpty()) {
        MessageBox::Plain(this, tr("     请先输入您要进行转换的中文名称。     "));
        // The focus returns to the field to fill in, and an earlier pinyin result stays as it was.
        chineseName_->setFocus();
        return;
    }
    // The spelling routine takes GBK bytes, not Unicode, and its result is read back as Latin-1,
    // one character per byte.
    const QString spelled = QString::fromLatin1(THzSpell::SpellOf(QStringToGbk(chineseName_->text())));
    pinyin_->setText(spelled);
    // Lets a spelling too long for the narrow column be read in full.
    pinyin_->setToolTip(spelled);
    MessageBox::Plain(this,
        tr("     您好，已经完成中文名称到汉语拼音的转换。     \r\r     "
           "由于多音字的原因，本转换建议只作为参考使用。     "));
}

void TPinyinPanel::OpenBatchConversion()
{
    // exec() returns only when the dialog is closed, so a local object lives long enough.
    TForm_BatchConvertPY dialog;
    dialog.exec();
}

void TPinyinPanel::LookUpRegistration()
{
    // Blanks around the name are dropped before the test, so a field of blanks counts as empty;
    // the edit itself keeps what was typed.
    const QString name = TrimBlanks(domainName_->text());
    if (name.isEmpty()) {
        MessageBox::Plain(this, tr("     请先输入您要进行查询的域名全称，例如abc.com等。     "));
        domainName_->setFocus();
        return;
    }
    OpenAddress(this, WebLinks::WebWhois(name));
}
