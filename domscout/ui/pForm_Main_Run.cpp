// The runs as the main window drives them: start, stop and end, the
// captions they change, and their state and records kept in the data folder
// so that an unfinished run can go on at the next start.
#include "ui/pForm_Main.h"

#include "engine/DataModule.h"
#include "engine/RunConfig.h"
#include "engine/RunState.h"
#include "engine/SearchControl.h"
#include "records/ResultLog.h"
#include "settings/AtomicFile.h"
#include "ui/MessageBox.h"
#include "ui/ResultTabs.h"
#include "ui/RulePanel.h"
#include "ui/pForm_WaitforStop.h"
#include "util/GroupedNumber.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <unordered_set>
#include <utility>

// Drives a search run from the rules to its end and keeps it resumable. StartRun hands a
// configuration to the search control, and once that accepts it, sets up the notes, the record log
// and the controls, in that order; OfferResume does the same from the stored state and records.
// Caption texts are queued and written together by FlushCaptions, which is also called directly
// where the window must be current at once. A finished run drops its record log, while a stopped
// one keeps it for going on later.
void TForm_Main::QueueCaption(Caption which, const QString &text)
{
    // A newer text replaces one still waiting, so just the latest is shown.
    pendingCaptions_[which] = text;
    captionPending_[which] = true;
    // A running timer is left alone, since start() would begin its interval anew and a steady
    // stream of captions could put off the timeout again and again.
    if (!captionTimer_->isActive())
        captionTimer_->start();
}

void TForm_Main::FlushCaptions()
{
    // The condition below joins the two flags with | and not ||, so both are cleared in one pass.
    // With || a set status flag would leave the progress flag standing, and the next flush would
    // write the same line again.
    captionTimer_->stop();
    // The status line: what the run does, and during a run its progress.
    if (std::exchange(captionPending_[StatusCaption], false) | std::exchange(captionPending_[ProgressLine], false)) {
        QString status = pendingCaptions_[StatusCaption];
        if (searchControl_->IsRunning() && !pendingCaptions_[ProgressLine].isEmpty())
            status += QStringLiteral("  ") + pendingCaptions_[ProgressLine];
        if (searchControl_->IsRunning() && !runNotes_.isEmpty())
            status += QStringLiteral(" · ") + runNotes_.join(QStringLiteral(" · "));
        resultTabs_->ShowStatus(status);
    }
    // The position in this array is the tab index: 0 free, 1 taken, 2 unknown.
    const Caption tabCaptions[] = {FreeTabCaption, TakenTabCaption, UnknownTabCaption};
    for (int tab = 0; tab < 3; ++tab) {
        if (std::exchange(captionPending_[tabCaptions[tab]], false))
            resultTabs_->SetTabCaption(tab, pendingCaptions_[tabCaptions[tab]]);
    }
    if (std::exchange(captionPending_[TrayHint], false))
        trayIcon_->setToolTip(pendingCaptions_[TrayHint]);
}

QString TForm_Main::WithSkippedNote(const QString &message) const
{
    const int64_t skipped = searchControl_->SkippedCount();
    if (skipped == 0)
        return message;
    return message
        + tr("\n\n        跳过 %1 个无效名称（不能用作域名，没有查询）。        ").arg(GroupedNumber(skipped));
}

QString TForm_Main::CountsLine() const
{
    const TResultStore &results = dm_.Results();
    return tr("\n\n        未注册 %1 个，已注册 %2 个，未能确定 %3 个。        ")
        .arg(GroupedNumber(results.FreeCount()), GroupedNumber(results.TakenCount()),
            GroupedNumber(results.UnknownCount()));
}

void TForm_Main::StartFromRules()
{
    const RunConfig config = rulePanel_->Config();
    if (const std::optional<QString> refusal = config.Validate()) {
        MessageBox::Plain(this, *refusal);
        return;
    }
    StartRun(config);
}

// Uses the rules now on the panel with the given names added. StartRun sees the non-empty list and
// opens the record log as asking again. Ignored while a run is on.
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
    try {
        // Comes before all changes to the window, because it can throw.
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
    // The run is already going at this point, so incomplete table entries are reported but do not
    // prevent it.
    if (const std::vector<QString> &problems = searchControl_->TableProblems(); !problems.empty()) {
        QStringList lines;
        for (const QString &problem : problems)
            lines.append(problem);
        MessageBox::Plain(this,
            tr("      whois.ini 设置不完整，以下项目不会被使用：      \n\n      ")
                + lines.join(QStringLiteral("\n      ")));
    }
}

// running_ is also what RecheckNames tests, so flag and controls are changed together here.
void TForm_Main::SetRunning(bool running)
{
    running_ = running;
    rulePanel_->SetRunning(running);
    resultTabs_->SetRunning(running);
    settingsButton_->setEnabled(!running);
}

// When closing, the stop is requested and the method returns without a wait window or a closing
// message.
void TForm_Main::StopSearch(bool closing)
{
    searchControl_->Stop(closing);
    FlushCaptions();
    if (closing)
        return;
    {
        // The wait window closes as soon as the run's end arrives.
        TForm_WaitforStop wait([this] { return searchControl_->RunningThreads(); });
        // Connected before the test below. If the run is already over, exec is skipped, as no
        // further RunEnded would come to close the window.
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
    // Forgets what the previous run reported, so the same problem can be noted again in this one.
    problemsSaid_ = {};
    // A note appears only when fewer workers can be used than were asked for, say 100 in place of
    // 200.
    if (const int32_t workers = config.EffectiveWorkers(); workers < config.AskedWorkers())
        runNotes_
            << tr("只用 %1 个线程：打开文件数上限（ulimit -n）为 %2").arg(workers).arg(OpenFileLimit().value_or(0));
    // Queues the unchanged text just to mark the line as pending; the next flush then shows the
    // new notes.
    QueueCaption(ProgressLine, pendingCaptions_[ProgressLine]);
}

// Notes add up during a run, since only BeginRunNotes clears them.
void TForm_Main::ProgressArrived(const QString &text)
{
    for (const std::string &problem : problemsSaid_.Fresh(searchControl_->Registries()))
        runNotes_ << QString::fromStdString(problem);
    QueueCaption(ProgressLine, text);
}

// A stopped run gets no message here, because StopSearch and the write failure handler show their
// own.
void TForm_Main::SearchEnded(bool stopped)
{
    pendingCaptions_[ProgressLine].clear();
    // Flushed before the idle status is shown, so that a waiting status text cannot overwrite it
    // later.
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
    // Comes last, so RecheckNames still refuses while the message above is being shown.
    SetRunning(false);
}

// Empty when there is no data folder; the callers then keep and resume nothing.
QString TForm_Main::StatePath() const
{
    const QString folder = dm_.DataFolderPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("unfinished-run.json"));
}

QString TForm_Main::ResultLogPath() const
{
    const QString folder = dm_.DataFolderPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("unfinished-run.jsonl"));
}

// Meant to be called once per window: a second call would connect the handlers again and append
// each batch twice.
void TForm_Main::SetUpRunKeeping()
{
    if (StatePath().isEmpty())
        return;
    searchControl_->SetStateFile(StatePath());
    connect(&dm_.Results(), &TResultStore::Batch, this, [this](const std::vector<TDecidedName> &names) {
        if (!resultLog_.Append(names))
            searchControl_->RecordsFailed(resultLog_.Path(), resultLog_.Error());
    });
    // A record or a state that cannot be written stops the run: its state
    // stays as last written, so the names whose records were lost come again.
    connect(
        searchControl_, &TSearchControl::WriteFailed, this,
        [this](const QString &path, int code) {
            // The queued connection makes this box open from the event loop, not inside the code
            // that emitted the signal.
            MessageBox::Error(this,
                tr("        无法写入文件：%1（%2）。搜索已停止，可在问题解决后继续。        ")
                    .arg(path, FileErrorReason(code)));
        },
        Qt::QueuedConnection);
    connect(searchControl_, &TSearchControl::RunEnded, this, [this](bool stopped) {
        if (!stopped)
            resultLog_.Remove(); // every name decided: the state is gone too
    });
}

void TForm_Main::KeepRecordsOfRun(bool askingAgain)
{
    if (!ResultLogPath().isEmpty())
        resultLog_.Open(ResultLogPath(), askingAgain);
}

QString TForm_Main::DescribeRun(const TRunState &state, size_t filed) const
{
    const RunConfig &config = state.config;
    QString rules = rulePanel_->ModeName(config.mode);
    // The whole path: going on reads that file again.
    if (config.mode == RunMode::Dictionary)
        rules += QStringLiteral(" ") + QDir::toNativeSeparators(config.dictionaryPath);
    else if (config.mode == RunMode::SingleName)
        rules += QStringLiteral(" ") + QString::fromStdString(config.singleName);
    QStringList extensions;
    for (const std::string &ext : config.extensions)
        extensions << QString::fromStdString(ext);
    // tr fills %n from the count. The two-argument arg then fills %1 and %2 in one pass, so a "%2"
    // within a dictionary path stays as it is.
    return tr("\n        %1，后缀 %2，已查 %n 个域名。        ", nullptr, static_cast<int>(filed))
        .arg(rules, extensions.join(QLatin1Char(',')));
}

void TForm_Main::OfferResume()
{
    const QString statePath = StatePath();
    if (statePath.isEmpty() || !QFile::exists(statePath) || searchControl_->IsRunning())
        return;
    QString why;
    const std::optional<TRunState> state = ReadRunState(statePath, why);
    if (!state) {
        MessageBox::Error(this, tr("        无法继续上次的搜索：%1。文件保留在 %2。        ").arg(why, statePath));
        return;
    }
    // What the run filed, from its records: a crash may have come long
    // after the state's own counts were written.
    std::vector<TDecidedName> filedNames = TResultLog::Read(ResultLogPath());
    if (!MessageBox::Question(
            this, tr("        上次搜索未完成，是否继续？        ") + DescribeRun(*state, filedNames.size()))) {
        // Declining deletes both the state and the records, so the question does not come back at
        // the next start.
        RemoveRunState(statePath);
        QFile::remove(ResultLogPath());
        return;
    }
    // The lists as they were, each name once. A name filed after the last
    // state (a crash) is not asked again.
    dm_.Results().Reset();
    std::unordered_set<std::string> filed;
    for (TDecidedName &name : filedNames) {
        // The name is copied before the move below, which may leave the string in name empty.
        filed.insert(name.domainName);
        dm_.Results().Add(std::move(name));
    }
    dm_.Results().Flush();
    // The search and the notes use this copy, while the rule panel is shown the configuration as
    // stored.
    RunConfig config = state->config;
    dm_.ApplySettings(config);
    try {
        searchControl_->ResumeSearch(config, *state, std::move(filed));
    } catch (const std::exception &error) {
        MessageBox::Error(this,
            tr("        无法继续上次的搜索：%1。文件保留在 %2。        ")
                .arg(QString::fromUtf8(error.what()), statePath));
        // Leaves before the record log is opened and the controls are switched, so the window
        // stays idle and the files can be tried again.
        return;
    }
    rulePanel_->ShowConfig(state->config);
    BeginRunNotes(config);
    KeepRecordsOfRun(true);
    SetRunning(true);
    FlushCaptions();
}
