// The search run as the main window drives it: start, stop, end.
#include "ui/pForm_Main.h"

#include "engine/RunConfig.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "ui/MessageBox.h"
#include "ui/ResultTabs.h"
#include "ui/RulePanel.h"
#include "ui/pForm_WaitforStop.h"

#include <QToolButton>

// Hands the message back untouched when no name was skipped. Otherwise it appends a paragraph with
// the count, so the closing messages mention skipped names just when there are some.
QString TForm_Main::WithSkippedNote(const QString &message) const
{
    const int64_t skipped = searchControl_->SkippedCount();
    if (skipped == 0)
        return message;
    return message + tr("\n\n        跳过 %1 个无效名称（不能用作域名，没有查询）。        ").arg(skipped);
}

// Reads the three counters at the moment of the call, so callers build this line after the run has
// settled if the numbers are to be final.
QString TForm_Main::CountsLine() const
{
    const TResultStore &results = dm_.Results();
    return tr("\n\n        未注册 %1 个，已注册 %2 个，未能确定 %3 个。        ")
        .arg(results.FreeCount())
        .arg(results.TakenCount())
        .arg(results.UnknownCount());
}

// Validation sits here and not in StartRun, so a refused configuration ends with its reason shown
// and no state touched.
void TForm_Main::StartFromRules()
{
    const RunConfig config = rulePanel_->Config();
    if (const std::optional<QString> refusal = config.Validate()) {
        MessageBox::Plain(this, *refusal);
        return;
    }
    StartRun(config);
}

// Takes the panel's current settings and swaps in the given names. StartRun tells a recheck from
// an ordinary search by `recheckNames` being non-empty. A call during a run is dropped silently.
void TForm_Main::RecheckNames(const std::vector<std::string> &names)
{
    if (running_)
        return;
    RunConfig config = rulePanel_->Config();
    config.recheckNames = names;
    StartRun(config);
}

void TForm_Main::StartRun(const RunConfig &config)
{
    // StartSearch comes first because it can throw. The notes, the record keeping and the running
    // state change after it has succeeded, so the early return leaves the window as it was.
    try {
        searchControl_->StartSearch(config);
    } catch (const std::exception &error) {
        // The dictionary could not be read: nothing has changed.
        MessageBox::Error(this,
            tr("       无法读取词库文件：%1（%2）       ").arg(config.dictionaryPath, QString::fromUtf8(error.what())));
        return;
    }
    BeginRunNotes(config);
    KeepRecordsOfRun(!config.recheckNames.empty());
    SetRunning(true);
    FlushCaptions();
    // Told after the start: the search is already under way while this box is open, and the
    // entries it lists do not prevent the run.
    if (const std::vector<QString> &problems = searchControl_->TableProblems(); !problems.empty()) {
        QStringList lines;
        for (const QString &problem : problems)
            lines.append(problem);
        MessageBox::Plain(this,
            tr("      whois.ini 设置不完整，以下项目不会被使用：      \n\n      ")
                + lines.join(QStringLiteral("\n      ")));
    }
}

// One switch for the flag and the widgets that depend on it, so they cannot disagree. SearchEnded
// must come back here with false, or rechecks stay refused and the settings button stays disabled.
void TForm_Main::SetRunning(bool running)
{
    running_ = running;
    rulePanel_->SetRunning(running);
    resultTabs_->SetRunning(running);
    settingsButton_->setEnabled(!running);
}

// With `closing` set it asks for the stop and returns at once, with no wait window and no message.
// Otherwise it waits and then reports the counts itself, which is why SearchEnded stays quiet for
// a stopped run.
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
        // Checked after connecting, so the window does not open for a run that is already over.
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
    // Noted when fewer workers run than were asked for, say 50 instead of 200. The limit shows as
    // 0 if it cannot be read.
    if (const int32_t workers = config.EffectiveWorkers(); workers < config.AskedWorkers())
        runNotes_ << tr("只用 %1 个线程：打开文件数上限（ulimit -n）为 %2")
                         .arg(workers)
                         .arg(OpenFileLimit().value_or(0));
    QueueCaption(ProgressLine, pendingCaptions_[ProgressLine]);
}

// Problems are collected before the text is queued, so a note found now is already in `runNotes_`
// when this progress caption is handled.
void TForm_Main::ProgressArrived(const QString &text)
{
    for (const std::string &problem : problemsSaid_.Fresh(searchControl_->Registries()))
        runNotes_ << QString::fromStdString(problem);
    QueueCaption(ProgressLine, text);
}

void TForm_Main::SearchEnded(bool stopped)
{
    // Emptied before the flush, so a late progress text is not left pending to cover the idle
    // status set next.
    pendingCaptions_[ProgressLine].clear();
    FlushCaptions();
    resultTabs_->ShowIdleStatus();
    if (!stopped) {
        // A run that left names undecided did not search every combination.
        const TResultStore &results = dm_.Results();
        const QString ended = results.UnknownCount() == 0
            ? tr("        已经完成当前所有组合的域名搜索。        ")
            : tr("        搜索已经结束，但有 %n 个域名未能确定，可以稍后再次查询。        ", nullptr,
                results.UnknownCount());
        MessageBox::Information(this, WithSkippedNote(ended + CountsLine()));
    }
    // Comes after the message box, which blocks: until the user closes it `running_` is still true
    // and RecheckNames does nothing.
    SetRunning(false);
}
