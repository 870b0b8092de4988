// The main window's part in long runs: keeping the state and the filed
// records of a run in the data folder, and going on with an unfinished run
// at start-up.
#include "engine/ResultLog.h"
#include "engine/RunState.h"
#include "engine/SearchControl.h"
#include "engine/pDM_Common.h"
#include "settings/AtomicFile.h"
#include "ui/MessageBox.h"
#include "ui/pForm_Main.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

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

void TForm_Main::OfferResume()
{
    const QString statePath = StatePath();
    if (statePath.isEmpty() || !QFile::exists(statePath) || searchControl_->IsRunning())
        return;
    if (!MessageBox::Question(this, tr("        上次搜索未完成，是否继续？        "))) {
        RemoveRunState(statePath);
        QFile::remove(ResultLogPath());
        return;
    }
    QString why;
    const std::optional<TRunState> state = ReadRunState(statePath, why);
    if (!state) {
        MessageBox::Error(this, tr("        无法继续上次的搜索：%1。文件保留在 %2。        ").arg(why, statePath));
        return;
    }
    // The lists as they were, each name once. A name filed after the last
    // state (a crash) is not asked again.
    dm_.Results().Reset();
    std::unordered_set<std::string> filed;
    for (TCheckedName &name : TResultLog::Read(ResultLogPath())) {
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
    BeginRunNotes(config);
    KeepRecordsOfRun(true);
    DisableRulePanel();
    btStart->setEnabled(false);
    btStop->setEnabled(true);
    FlushCaptions();
}
