#include "engine/SearchControl.h"

#include "checkers/DnsCheck.h"
#include "engine/CheckLoop.h"
#include "engine/DataModule.h"
#include "engine/DictionaryFile.h"
#include "engine/RegistryWaits.h"
#include "engine/RunContext.h"
#include "engine/RunPlan.h"
#include "settings/AtomicFile.h"
#include "util/TextTools.h"
#include "zone/ZoneSet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <future>
#include <map>
#include <thread>

namespace {

constexpr int kShutdownWaitMs = 2000;

TRetryPolicy RetryPolicyOf(const RunConfig &config)
{
    TRetryPolicy policy;
    policy.maxTries = std::max(1, config.maxTries);
    policy.baseDelayMs = config.retryBaseDelayMs;
    policy.health.downBound = std::chrono::seconds(std::max(1, config.downBoundSeconds));
    return policy;
}

using RedirectsByExtension = std::map<std::string, std::vector<std::string>>;

// Looks for the addresses a resolver gives for names that cannot exist under
// each extension, beside the run: the main thread never waits for it.
std::shared_future<RedirectsByExtension> ProbeRedirectsInBackground(
    std::shared_ptr<TResolver> resolver, std::vector<std::string> extensions)
{
    std::packaged_task<RedirectsByExtension()> probe(
        [resolver, extensions] { return DetectDnsRedirects(*resolver, RunDefaults::kRedirectProbes, extensions); });
    std::shared_future<RedirectsByExtension> result = probe.get_future().share();
    std::thread(std::move(probe)).detach();
    return result;
}

} // namespace

TSearchControl::TSearchControl(TDM_Common &dm, QObject *parent)
    : QObject(parent), dm_(dm), progressTimer_(new QTimer(this)), checkpointTimer_(new QTimer(this))
{
    progressTimer_->setInterval(kProgressIntervalMs);
    connect(progressTimer_, &QTimer::timeout, this, &TSearchControl::UpdateProgress);
    checkpointTimer_->setInterval(kCheckpointIntervalMs);
    connect(checkpointTimer_, &QTimer::timeout, this, &TSearchControl::Checkpoint);
}

TSearchControl::~TSearchControl()
{
    Shutdown();
}

int64_t TSearchControl::SkippedCount() const
{
    return dm_.Source().Skipped();
}

void TSearchControl::StartSearch(const RunConfig &config)
{
    if (config.recheckNames.empty())
        BeginNew(config);
    else
        BeginRecheck(config);
}

void TSearchControl::ResumeSearch(
    const RunConfig &config, const TRunState &saved, std::unordered_set<std::string> filed)
{
    RunConfig rules = config;
    rules.recheckNames.clear();
    BeginResume(rules, saved, std::move(filed));
}

void TSearchControl::RecordsReachedLength(int64_t length)
{
    if (output_)
        output_->length = length;
}

TRunState TSearchControl::CurrentState(size_t drawnFrom) const
{
    TRunState state;
    if (!run_)
        return state;
    state.runId = runId_;
    state.config = run_->config;
    state.work = run_->scheduler->Snapshot(drawnFrom);
    state.freeCount = dm_.Results().FreeCount();
    state.takenCount = dm_.Results().TakenCount();
    state.unknownCount = dm_.Results().UnknownCount();
    state.output = output_;
    state.dictionary = dictionary_;
    return state;
}

void TSearchControl::Checkpoint()
{
    if (stateFile_.isEmpty() || !run_ || writeFailed_)
        return;
    // The order matters: what the snapshot no longer holds was handed to
    // the store before it was taken, and goes out with this flush before
    // the state that drops it is written; when the records of the flush
    // could not be written, that state is not written either.
    TRunState state = CurrentState(drawnWritten_);
    dm_.Results().Flush();
    if (writeFailed_)
        return;
    state.output = output_; // as long as this flush made it
    try {
        // The labels first: the state never counts more than the file holds.
        if (!state.work.drawnLabels.empty())
            AppendDrawnLabels(stateFile_, state.work.drawnLabels);
        drawnWritten_ = static_cast<size_t>(state.work.drawnCount);
        WriteRunState(stateFile_, state, rulesJson_);
    } catch (const TFileError &error) {
        FailWrite(error.path, error.code);
    }
}

void TSearchControl::RecordsFailed(const QString &path, int code)
{
    FailWrite(path, code);
}

void TSearchControl::FailWrite(const QString &path, int code)
{
    if (std::exchange(writeFailed_, true))
        return;
    checkpointTimer_->stop();
    if (running_)
        Stop(false);
    emit WriteFailed(path, code);
}

// A run put together but not started: the last run's lists, counts and
// captions are still as they were.
struct TSearchControl::TPreparedRun {
    std::shared_ptr<TRunContext> run;
    std::vector<std::unique_ptr<TCheckLoop>> loops;
    std::vector<QString> problems;
    std::string rulesJson;
    int32_t workers = 0;
};

void TSearchControl::RefuseWhileRunning() const
{
    if (running_ || shutDown_)
        throw std::logic_error("a run is going");
}

std::unique_ptr<TDictionaryStream> TSearchControl::OpenDictionary(const RunConfig &config)
{
    // A dictionary is read as the run goes: a million names cost one line.
    if (config.mode != RunMode::Dictionary)
        return nullptr;
    auto dictionary = std::make_unique<TDictionaryStream>();
    dictionary->Open(config.dictionaryPath);
    return dictionary;
}

TSearchControl::TPreparedRun TSearchControl::Prepare(const RunConfig &config, TZoneUse zoneUse)
{
    TPreparedRun prepared;
    auto run = std::make_shared<TRunContext>();
    run->config = config;
    if (run->config.extensions.empty())
        run->config.extensions = {"com"};
    for (std::string &ext : run->config.extensions)
        AsciiLowerInPlace(ext);
    prepared.rulesJson = stateFile_.isEmpty() ? std::string() : RunRulesJson(run->config);
    // A state this large could not be read back: such a list is read as the
    // run goes instead (a dictionary), and its state holds only the path.
    if (static_cast<int64_t>(prepared.rulesJson.size()) > kMostRunStateBytes / 2)
        throw std::runtime_error(
            QCoreApplication::translate("SearchControl", "单词列表太长，无法保存搜索进度；请改用词库文件")
                .toStdString());
    TRunPlan plan = PlanRun(run->config.extensions, run->config.method, dm_.WhoisTable(), dm_.RdapBootstrap());
    run->routes = std::move(plan.routes);
    run->whoisServers = std::move(plan.whoisServers);
    prepared.problems = std::move(plan.problems);
    run->scheduler = std::make_unique<TScheduler>(
        dm_.Source(), run->config.extensions, std::move(plan.limits), RetryPolicyOf(run->config), plan.services);
    if (std::any_of(run->routes.begin(), run->routes.end(), [](const auto &route) { return route.second.webConfirm; }))
        run->scheduler->SetWebReport(run->config.WebReportHost());
    switch (zoneUse) {
    case TZoneUse::Prefilter:
        if (run->config.zonePrefilter && !run->config.zoneFolder.isEmpty()) {
            auto zones = std::make_shared<TZoneSet>(
                run->config.zoneFolder, run->config.extensions, run->config.zoneMaxAgeDays);
            if (!zones->Empty()) {
                run->scheduler->SetZones(zones);
                run->zones = std::move(zones);
            }
        }
        break;
    case TZoneUse::None:
        break;
    }
    run->resolver = dm_.Resolver();
    run->source = &dm_.Source();
    run->results = &dm_.Results();
    if (run->config.fastDns) {
        run->redirectAddresses = ProbeRedirectsInBackground(dm_.Resolver(), run->config.extensions);
        run->redirectDeadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(RunDefaults::kRedirectProbeMs);
    }
    prepared.workers = run->config.EffectiveWorkers();
    run->scheduler->SetWorkers(prepared.workers);
    // A loop per core shares out the queries in flight.
    const int32_t loopCount = std::clamp(
        static_cast<int32_t>(std::thread::hardware_concurrency()), 1, std::max<int32_t>(1, prepared.workers));
    try {
        for (int32_t index = 0; index < loopCount; ++index) {
            const int32_t share = prepared.workers / loopCount + (index < prepared.workers % loopCount ? 1 : 0);
            prepared.loops.push_back(std::make_unique<TCheckLoop>(
                run, share, blockingCalls_, dispatcher_, [this](TCheckLoop *ended) { LoopEnded(ended); }));
        }
    } catch (const std::exception &) {
        throw std::runtime_error(
            QCoreApplication::translate("SearchControl", "无法开始查询：系统资源不足").toStdString());
    }
    prepared.run = std::move(run);
    return prepared;
}

// Everything that can fail comes first in each of the three beginnings,
// so that a failure leaves the last run's lists, counts and captions as
// they were.
void TSearchControl::BeginNew(const RunConfig &config)
{
    RefuseWhileRunning();
    std::unique_ptr<TDictionaryStream> dictionary = OpenDictionary(config);
    std::optional<TDictionaryFingerprint> fingerprint;
    if (dictionary)
        fingerprint = dictionary->Fingerprint();
    TPreparedRun prepared = Prepare(config, TZoneUse::Prefilter);
    decidedAtStart_ = 0;
    dm_.Results().Reset();
    dm_.Source().Reset(prepared.run->config, {}, std::move(dictionary));
    const std::optional<int64_t> labels = dm_.Source().Total();
    progress_.Start(labels
            ? std::optional<int64_t>(*labels * static_cast<int64_t>(prepared.run->config.extensions.size()))
            : std::nullopt);
    Launch(std::move(prepared), std::move(fingerprint), {});
}

void TSearchControl::BeginResume(const RunConfig &config, const TRunState &saved, std::unordered_set<std::string> filed)
{
    RefuseWhileRunning();
    std::unique_ptr<TDictionaryStream> dictionary = OpenDictionary(config);
    std::optional<TDictionaryFingerprint> fingerprint;
    if (dictionary) {
        fingerprint = dictionary->Fingerprint();
        // The state names the file, and a state is outside input: only the
        // very dictionary the run began with goes on.
        if (saved.dictionary != fingerprint)
            throw std::runtime_error(
                QCoreApplication::translate("SearchControl", "词库文件的内容与保存进度时不同，不能接着搜索")
                    .toStdString());
    }
    TPreparedRun prepared = Prepare(config, TZoneUse::Prefilter);
    const TSchedulerSnapshot &resumed = saved.work;
    // The counter goes on from the names the lists hold already.
    decidedAtStart_ = 0;
    const int64_t decidedBefore = dm_.Results().Decided();
    dm_.Source().Reset(prepared.run->config, {}, std::move(dictionary));
    dm_.Source().SetPosition(resumed.sourcePosition);
    for (const std::string &label : resumed.drawnLabels)
        dm_.Source().RememberDrawnLabel(label);
    const std::optional<int64_t> labels = dm_.Source().Remaining();
    progress_.GoOn(labels
            ? std::optional<int64_t>(*labels * static_cast<int64_t>(prepared.run->config.extensions.size())
                + static_cast<int64_t>(resumed.undecided.size()) + decidedBefore)
            : std::nullopt,
        decidedBefore);
    prepared.run->scheduler->SetFiled(std::move(filed));
    prepared.run->scheduler->Seed(resumed.undecided);
    Launch(std::move(prepared), std::move(fingerprint), resumed.drawnLabels);
}

void TSearchControl::BeginRecheck(const RunConfig &config)
{
    RefuseWhileRunning();
    // Asking names again: exactly these, each under its own extension.
    RunConfig rules = config;
    rules.mode = RunMode::WordList;
    rules.wordList.clear();
    rules.extensions.clear();
    std::vector<TJob> again;
    for (const std::string &name : config.recheckNames) {
        const size_t dot = name.find('.');
        if (dot == std::string::npos || dot == 0)
            continue;
        const std::string ext = AsciiLower(name.substr(dot + 1));
        if (std::find(rules.extensions.begin(), rules.extensions.end(), ext) == rules.extensions.end())
            rules.extensions.push_back(ext);
        again.push_back(TJob{name.substr(0, dot), ext, 0, {}, {}, 0});
    }
    // Names asked again by hand go to their registries, never to a zone file.
    TPreparedRun prepared = Prepare(rules, TZoneUse::None);
    decidedAtStart_ = dm_.Results().Decided();
    dm_.Results().ForgetUndecided({config.recheckNames.begin(), config.recheckNames.end()});
    dm_.Source().Reset(prepared.run->config);
    progress_.Start(static_cast<int64_t>(again.size()));
    prepared.run->scheduler->Seed(std::move(again));
    Launch(std::move(prepared), std::nullopt, {});
}

void TSearchControl::Launch(TPreparedRun prepared, std::optional<TDictionaryFingerprint> dictionary,
    const std::vector<std::string> &drawnLabels)
{
    run_ = std::move(prepared.run);
    dictionary_ = std::move(dictionary);
    tableProblems_ = std::move(prepared.problems);
    running_ = true;
    stopping_ = false;
    writeFailed_ = false;
    if (!stateFile_.isEmpty()) {
        rulesJson_ = std::move(prepared.rulesJson);
        runId_ = NewRunId();
        // The drawn labels' file holds what the state counts, no more.
        drawnWritten_ = drawnLabels.size();
        try {
            StartDrawnLabels(stateFile_, runId_, drawnLabels);
        } catch (const TFileError &error) {
            FailWrite(error.path, error.code);
        }
        // A new run's state replaces an older one at once, before any
        // worker runs: nothing is filed yet, so no record goes out before
        // the caller has set up where records go.
        Checkpoint();
        checkpointTimer_->start();
    }
    queriesInFlight_ = prepared.workers;
    loops_ = std::move(prepared.loops);
    for (const auto &loop : loops_)
        loop->Start();
    dm_.Results().StartFlushing();
    progressTimer_->start();
}

void TSearchControl::Stop(bool closing)
{
    emit Stopping();
    if (run_)
        run_->scheduler->Stop();
    for (const auto &loop : loops_)
        loop->Stop();
    if (!closing)
        stopping_ = true;
}

void TSearchControl::UpdateProgress()
{
    progress_.Update(dm_.Results().Decided() - decidedAtStart_);
    QString text = progress_.Text();
    // A run held up by its registries says which and why: slow, not frozen.
    if (const std::string waiting = running_ ? RegistryWaitText(Registries()) : std::string(); !waiting.empty())
        text += QStringLiteral(" · ") + QString::fromStdString(waiting);
    if (run_) {
        for (const auto &[ext, reason] : run_->scheduler->Paused())
            text += QStringLiteral(" · %1 %2").arg(ServerOf(ext), QString::fromStdString(reason));
    }
    emit ProgressChanged(text);
}

TRegistryReports TSearchControl::Registries() const
{
    if (!run_)
        return {};
    TRegistryReports reports = run_->scheduler->Registries();
    std::map<std::string, std::string> problems; // by registry
    const auto addProblem = [&](const std::string &ext, const std::string &problem) {
        std::string &said = problems[run_->scheduler->RegistryOf(ext)];
        said += (said.empty() ? "" : "；") + ("[" + ext + "] " + problem);
    };
    for (const auto &[route, problem] : run_->proofs->Problems()) {
        const std::string ext = route.substr(0, route.find('/'));
        addProblem(ext, problem);
    }
    // A made-up name that resolves: the fast check discounts that address.
    if (run_->redirectAddresses.valid()
        && run_->redirectAddresses.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        for (const auto &[ext, addresses] : run_->redirectAddresses.get()) {
            if (addresses.empty())
                continue;
            addProblem(ext,
                QCoreApplication::translate("SearchControl", "DNS：不存在的名称也能解析，已排除其地址").toStdString());
        }
    }
    for (TRegistryReport &report : reports) {
        report.server = ServerOf(report.registry).toStdString();
        report.problem = problems[report.registry];
    }
    return reports;
}

QString TSearchControl::ServerOf(const std::string &service) const
{
    // A shared service is named by its host already; an extension by its
    // whois server.
    const auto servers = run_->whoisServers.find(service);
    const bool named = servers != run_->whoisServers.end() && !servers->second.empty();
    return QString::fromStdString(named ? servers->second.front().address : service);
}

void TSearchControl::LoopEnded(TCheckLoop *loop)
{
    // The loop has run dry: release it.
    const auto owned
        = std::find_if(loops_.begin(), loops_.end(), [loop](const auto &candidate) { return candidate.get() == loop; });
    if (owned != loops_.end()) {
        std::unique_ptr<TCheckLoop> released = std::move(*owned);
        loops_.erase(owned);
        released.reset();
    }
    if (!loops_.empty() || !running_)
        return;
    running_ = false;
    progressTimer_->stop();
    checkpointTimer_->stop();
    dm_.Results().StopFlushing();
    if (stopping_)
        Checkpoint(); // the names left for a later run
    else if (!stateFile_.isEmpty() && !writeFailed_)
        RemoveRunState(stateFile_); // every name decided: nothing to go on with
    UpdateProgress();
    emit RunEnded(std::exchange(stopping_, false));
}

bool TSearchControl::Shutdown()
{
    const auto allFinished = [this] {
        return std::all_of(loops_.begin(), loops_.end(), [](const auto &loop) { return loop->Finished(); });
    };
    if (!shutDown_) {
        shutDown_ = true;
        if (run_)
            run_->scheduler->Stop();
        for (const auto &loop : loops_)
            loop->Stop();
        dispatcher_.Close();
        progressTimer_->stop();
        checkpointTimer_->stop();
        const QDeadlineTimer deadline(kShutdownWaitMs);
        while (!deadline.hasExpired() && !allFinished())
            QThread::msleep(5);
        dm_.Results().StopFlushing();
        // Closed during a run: what is left waits for the next start.
        if (running_ && allFinished())
            Checkpoint();
        running_ = false;
    }
    if (!allFinished())
        return false;
    loops_.clear();
    return *blockingCalls_ == 0;
}
