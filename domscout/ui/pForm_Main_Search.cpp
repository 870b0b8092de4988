// The search run as the main window drives it: start, stop, end.
#include "ui/pForm_Main.h"

#include "checkers/TextTools.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "engine/pForm_WaitforStop.h"
#include "settings/pForm_ApplicationOption.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The number in an edit, or `fallback` (written back) when it holds none.
int NumberOf(QLineEdit *edit, int fallback)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (ok)
        return value;
    edit->setText(QString::number(fallback));
    return fallback;
}

} // namespace

QString TForm_Main::WithSkippedNote(const QString &message) const
{
    if (dm_.SkippedCount == 0)
        return message;
    return message + QStringLiteral("\n\n        跳过 %1 个无效名称（不能用作域名，没有查询）。        ").arg(dm_.SkippedCount);
}

void TForm_Main::btStartClick()
{
    const int mode = cbSort->currentIndex();
    QString refusal;
    if (mode == 2 && EditLib->text().isEmpty())
        refusal = QStringLiteral("       词库文件还没有设置！       ");
    else if (mode == 2 && !QFileInfo::exists(EditLib->text()))
        refusal = QStringLiteral("       词库文件不存在！       ");
    else if (mode == 3 && dm_.WordList.empty())
        refusal = QStringLiteral("       单词列表为空，请先输入要搜索的单词，再进行操作！       ");
    else if (mode == 4 && IsBlank(edtDomainName->text()))
        refusal = QStringLiteral("       请先输入要查询的域名详细名称，再进行操作！       ");
    else if ((mode == 0 || mode == 1) && cbKind->currentIndex() == 3 && dm_.CustomChars.empty())
        refusal = QStringLiteral("       请先输入要自定义的字符列表，再进行操作！       ");
    if (!refusal.isEmpty()) {
        MessageBox::Plain(this, refusal);
        return;
    }

    DisableRulePanel();
    btStart->setEnabled(false);
    btStop->setEnabled(true);

    TSearchRules rules;
    rules.ModeIndex = mode;
    rules.CharKind = cbKind->currentIndex();
    rules.NameLength = NumberOf(EditLen, 5);
    rules.Prefix = QStringToGbk(EditPrefix->text());
    rules.Suffix = QStringToGbk(EditNext->text());
    if (mode == 0 || mode == 1)
        rules.RepeatCount = NumberOf(EditRepeat, 0);
    else if (mode == 2)
        rules.RepeatCount = NumberOf(EditRepeat2, 0);
    else if (mode == 3)
        rules.RepeatCount = NumberOf(EditRepeat3, 0);
    rules.DictionaryPath = EditLib->text();
    rules.SingleName = QStringToGbk(edtDomainName->text());
    try {
        searchControl_->StartSearch(rules);
        FlushCaptions();
    } catch (const std::exception &error) {
        // The dictionary could not be read: back to Idle.
        EnableRulePanel();
        btStart->setEnabled(true);
        btStop->setEnabled(false);
        MessageBox::Error(this, QStringLiteral("       无法读取词库文件：%1（%2）       ")
                                    .arg(EditLib->text(), QString::fromUtf8(error.what())));
    }
}

void TForm_Main::btStopClick()
{
    StopSearch(false);
}

void TForm_Main::StopSearch(bool closing)
{
    searchControl_->StopSearch(closing);
    FlushCaptions();
    if (closing)
        return;
    {
        TForm_WaitforStop wait([this] { return searchControl_->RunningThreads(); });
        wait.exec();
    }
    searchControl_->EndStopping();
    MessageBox::Information(this, WithSkippedNote(QStringLiteral("        所有域名搜索进程已经全部被停止。        ")));
}

void TForm_Main::SearchEnded(bool stopped)
{
    FlushCaptions();
    lbStatus->setText(lbStatus->toolTip());
    if (!stopped)
        MessageBox::Information(this, WithSkippedNote(QStringLiteral("        已经完成当前所有组合的域名搜索。        ")));
    EnableRulePanel();
    btStart->setEnabled(true);
    btStop->setEnabled(false);
}

void TForm_Main::DisableRulePanel()
{
    for (QWidget *control : Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->setEnabled(false);
    btnOption->setEnabled(false);
}

void TForm_Main::EnableRulePanel()
{
    for (QWidget *control : Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->setEnabled(true);
    btnOption->setEnabled(true);
}

void TForm_Main::btnOptionClick()
{
    TForm_ApplicationOption dialog(dm_, this);
    dialog.exec();
}
