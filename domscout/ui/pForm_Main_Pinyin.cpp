// The pinyin panel of the main window.
#include "ui/pForm_Main.h"

#include "checkers/TextTools.h"
#include "pinyin/HzSpell.h"
#include "ui/MessageBox.h"
#include "ui/pForm_BatchConvertPY.h"

#include <QLineEdit>

// Converts the Chinese name in one edit to pinyin in another, after turning away an empty input,
// and opens the batch converter as a modal dialog.
void TForm_Main::Button2Click()
{
    if (Edit1->text().isEmpty()) {
        MessageBox::Plain(this, tr("     请先输入您要进行转换的中文名称。     "));
        Edit1->setFocus();
        return;
    }
    // SpellOf is given GBK bytes, not Unicode, so the text is re-encoded first.
    const QString spelled = QString::fromLatin1(THzSpell::SpellOf(QStringToGbk(Edit1->text())));
    Edit2->setText(spelled);
    Edit2->setToolTip(spelled);
    MessageBox::Plain(this,
        tr("     您好，已经完成中文名称到汉语拼音的转换。     \r\r     "
           "由于多音字的原因，本转换建议只作为参考使用。     "));
}

void TForm_Main::Button5Click()
{
    TForm_BatchConvertPY dialog;
    dialog.exec();
}
