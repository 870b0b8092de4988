// The search run as the main window drives it: start, stop, end.
#include "ui/pForm_Main.h"

#include "checkers/TextTools.h"
#include "engine/RunConfig.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "ui/MessageBox.h"
#include "ui/RegistryView.h"
#include "ui/pForm_ApplicationOption.h"
#include "ui/pForm_WaitforStop.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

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
    const int64_t skipped = searchControl_->SkippedCount();
    if (skipped == 0)
        return message;
    return message + tr("\n\n        跳过 %1 个无效名称（不能用作域名，没有查询）。        ").arg(skipped);
}

QString TForm_Main::CountsLine() const
{
    const TResultStore &results = dm_.Results();
    return tr("\n\n        未注册 %1 个，已注册 %2 个，未能确定 %3 个。        ")
        .arg(results.FreeCount())
        .arg(results.TakenCount())
        .arg(results.UnknownCount());
}

RunConfig TForm_Main::RunConfigFromControls()
{
    RunConfig config;
    config.mode = static_cast<RunMode>(cbSort->currentIndex());
    config.charKind = static_cast<CharKind>(std::clamp(cbKind->currentIndex(), 0, 3));
    config.customChars = dm_.CustomChars();
    config.nameLength = NumberOf(EditLen, RunDefaults::kNameLength);
    config.prefix = EditPrefix->text().toStdString();
    config.suffix = EditNext->text().toStdString();
    switch (config.mode) {
    case RunMode::Random:
    case RunMode::Sequential:
        config.repeatCount = NumberOf(EditRepeat, 0);
        break;
    case RunMode::Dictionary:
        config.repeatCount = NumberOf(EditRepeat2, 0);
        break;
    case RunMode::WordList:
        config.repeatCount = NumberOf(EditRepeat3, 0);
        break;
    case RunMode::SingleName:
        break;
    }
    config.dictionaryPath = EditLib->text();
    // The word list is kept in GBK, as the settings are; names are UTF-8.
    for (const std::string &word : dm_.WordList())
        config.wordList.push_back(GbkToQString(word).toStdString());
    config.singleName = edtDomainName->text().toStdString();
    config.extensions = dm_.Extensions();
    dm_.ApplySettings(config);
    return config;
}

void TForm_Main::btStartClick()
{
    const RunConfig config = RunConfigFromControls();
    if (const std::optional<QString> refusal = config.Validate()) {
        MessageBox::Plain(this, *refusal);
        return;
    }
    StartRun(config);
}

void TForm_Main::StartRun(const RunConfig &config)
{
    try {
        searchControl_->StartSearch(config);
    } catch (const std::exception &error) {
        // The dictionary could not be read: nothing has changed.
        MessageBox::Error(
            this, tr("       无法读取词库文件：%1（%2）       ").arg(EditLib->text(), QString::fromUtf8(error.what())));
        return;
    }
    BeginRunNotes(config);
    KeepRecordsOfRun(!config.recheckNames.empty());
    DisableRulePanel();
    btStart->setEnabled(false);
    btStop->setEnabled(true);
    FlushCaptions();
    if (const std::vector<QString> &problems = searchControl_->TableProblems(); !problems.empty()) {
        QStringList lines;
        for (const QString &problem : problems)
            lines.append(problem);
        MessageBox::Plain(this,
            tr("      whois.ini 设置不完整，以下项目不会被使用：      \n\n      ")
                + lines.join(QStringLiteral("\n      ")));
    }
}

void TForm_Main::btStopClick()
{
    StopSearch(false);
}

void TForm_Main::StopSearch(bool closing)
{
    searchControl_->Stop(closing);
    FlushCaptions();
    if (closing)
        return;
    {
        // The wait window closes as soon as the run's end arrives.
        TForm_WaitforStop wait([this] { return searchControl_->RunningThreads(); });
        connect(searchControl_, &TSearchControl::RunEnded, &wait, &TForm_WaitforStop::accept);
        if (searchControl_->IsRunning())
            wait.exec();
    }
    MessageBox::Information(
        this, WithSkippedNote(tr("        所有域名搜索进程已经全部被停止。        ") + CountsLine()));
}

void TForm_Main::BeginRunNotes(const RunConfig &config)
{
    runNotes_.clear();
    problemsSaid_ = {};
    if (const int32_t workers = config.EffectiveWorkers(); workers < config.AskedWorkers())
        runNotes_ << tr("只用 %1 个线程：打开文件数上限（ulimit -n）为 %2")
                         .arg(workers)
                         .arg(OpenFileLimit().value_or(0));
    QueueCaption(ProgressLine, pendingCaptions_[ProgressLine]);
}

void TForm_Main::ProgressArrived(const QString &text)
{
    for (const std::string &problem : problemsSaid_.Fresh(searchControl_->Registries()))
        runNotes_ << QString::fromStdString(problem);
    QueueCaption(ProgressLine, text);
}

void TForm_Main::RegistryViewButtonClick()
{
    if (!RegistryView) {
        RegistryView = new TRegistryView([this] { return searchControl_->Registries(); }, this);
        RegistryView->setAttribute(Qt::WA_DeleteOnClose);
    }
    RegistryView->show();
    RegistryView->raise();
    RegistryView->activateWindow();
}

void TForm_Main::SearchEnded(bool stopped)
{
    pendingCaptions_[ProgressLine].clear();
    FlushCaptions();
    lbStatus->setText(lbStatus->toolTip());
    if (!stopped) {
        // A run that left names undecided did not search every combination.
        const TResultStore &results = dm_.Results();
        const QString ended = results.UnknownCount() == 0
            ? tr("        已经完成当前所有组合的域名搜索。        ")
            : tr("        搜索已经结束，但有 %n 个域名未能确定，可以稍后再次查询。        ", nullptr,
                results.UnknownCount());
        MessageBox::Information(this, WithSkippedNote(ended + CountsLine()));
    }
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
