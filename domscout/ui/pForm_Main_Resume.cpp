// The main window's part in long runs: keeping the state and the filed
// records of a run in the data folder, and going on with an unfinished run
// at start-up.
#include "engine/ResultLog.h"
#include "engine/RunState.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"
#include "ui/MessageBox.h"
#include "ui/RulePanel.h"
#include "ui/pForm_Main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unordered_set>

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

void TForm_Main::SetUpRunKeeping()
{
    if (StatePath().isEmpty())
        return;
    searchControl_->SetStateFile(StatePath());
    connect(&dm_.Results(), &TResultStore::Batch, this, [this](const std::vector<TCheckedName> &names) {
        if (!resultLog_.Append(names))
            searchControl_->RecordsFailed(resultLog_.Path(), resultLog_.Error());
    });
    // A record or a state that cannot be written stops the run: its state
    // stays as last written, so the names whose records were lost come again.
    connect(
        searchControl_, &TSearchControl::WriteFailed, this,
        [this](const QString &path, int code) {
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
    if (config.mode == RunMode::Dictionary)
        rules += QStringLiteral(" ") + QFileInfo(config.dictionaryPath).fileName();
    else if (config.mode == RunMode::SingleName)
        rules += QStringLiteral(" ") + QString::fromStdString(config.singleName);
    QStringList extensions;
    for (const std::string &ext : config.extensions)
        extensions << QString::fromStdString(ext);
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
    std::vector<TCheckedName> filedNames = TResultLog::Read(ResultLogPath());
    if (!MessageBox::Question(
            this, tr("        上次搜索未完成，是否继续？        ") + DescribeRun(*state, filedNames.size()))) {
        RemoveRunState(statePath);
        QFile::remove(ResultLogPath());
        return;
    }
    // The lists as they were, each name once. A name filed after the last
    // state (a crash) is not asked again.
    dm_.Results().Reset();
    std::unordered_set<std::string> filed;
    for (TCheckedName &name : filedNames) {
        filed.insert(name.domainName);
        dm_.Results().Add(std::move(name));
    }
    dm_.Results().Flush();
    RunConfig config = state->config;
    dm_.ApplySettings(config);
    try {
        searchControl_->ResumeSearch(config, state->work, std::move(filed));
    } catch (const std::exception &error) {
        MessageBox::Error(this,
            tr("        无法继续上次的搜索：%1。文件保留在 %2。        ")
                .arg(QString::fromUtf8(error.what()), statePath));
        return;
    }
    rulePanel_->ShowConfig(state->config);
    BeginRunNotes(config);
    KeepRecordsOfRun(true);
    SetRunning(true);
    FlushCaptions();
}
