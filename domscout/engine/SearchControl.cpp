#include "engine/SearchControl.h"

#include "checkers/DnsCheck.h"
#include "util/TextTools.h"
#include "engine/CheckLoop.h"
#include "engine/DictionaryFile.h"
#include "engine/RunContext.h"
#include "engine/RunPlan.h"
#include "zone/ZoneSet.h"
#include "engine/DataModule.h"
#include "settings/AtomicFile.h"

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
    Begin(config, nullptr);
}

void TSearchControl::ResumeSearch(
    const RunConfig &config, const TSchedulerSnapshot &work, std::unordered_set<std::string> filed)
{
    RunConfig rules = config;
    rules.recheckNames.clear();
    Begin(rules, &work, std::move(filed));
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
    const TRunState state = CurrentState(drawnWritten_);
    dm_.Results().Flush();
    if (writeFailed_)
        return;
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

void TSearchControl::Begin(
    const RunConfig &config, const TSchedulerSnapshot *resumed, std::unordered_set<std::string> filed)
{
    if (running_ || shutDown_)
        throw std::logic_error("a run is going");
    // Everything that can fail comes first, so that a failure leaves the
    // lists, counts and captions of the last run as they were.
    // A dictionary is read as the run goes: a million names cost one line.
    std::unique_ptr<TDictionaryStream> dictionary;
    const bool recheck = !config.recheckNames.empty();
    if (config.mode == RunMode::Dictionary && !recheck) {
        dictionary = std::make_unique<TDictionaryStream>();
        dictionary->Open(config.dictionaryPath);
    }
    auto run = std::make_shared<TRunContext>();
    run->config = config;
    // Asking names again: exactly these, each under its own extension.
    std::vector<TJob> again;
    if (recheck) {
        run->config.mode = RunMode::WordList;
        run->config.wordList.clear();
        run->config.extensions.clear();
        for (const std::string &name : config.recheckNames) {
            const size_t dot = name.find('.');
            if (dot == std::string::npos || dot == 0)
                continue;
            const std::string ext = AsciiLower(name.substr(dot + 1));
            if (std::find(run->config.extensions.begin(), run->config.extensions.end(), ext)
                == run->config.extensions.end())
                run->config.extensions.push_back(ext);
            again.push_back(TJob{name.substr(0, dot), ext, 0, {}, {}, 0});
        }
    }
    if (run->config.extensions.empty())
        run->config.extensions = {"com"};
    for (std::string &ext : run->config.extensions)
        AsciiLowerInPlace(ext);
    std::string rulesJson = stateFile_.isEmpty() ? std::string() : RunRulesJson(run->config);
    // A state this large could not be read back: such a list is read as the
    // run goes instead (a dictionary), and its state holds only the path.
    if (static_cast<int64_t>(rulesJson.size()) > kMostRunStateBytes / 2)
        throw std::runtime_error(
            QCoreApplication::translate("SearchControl", "单词列表太长，无法保存搜索进度；请改用词库文件")
                .toStdString());
    TRunPlan plan = PlanRun(run->config.extensions, run->config.method, dm_.WhoisTable(), dm_.RdapBootstrap());
    run->routes = std::move(plan.routes);
    run->whoisServers = std::move(plan.whoisServers);
    std::vector<QString> problems = std::move(plan.problems);
    run->scheduler = std::make_unique<TScheduler>(
        dm_.Source(), run->config.extensions, std::move(plan.limits), RetryPolicyOf(run->config), plan.services);
    if (std::any_of(run->routes.begin(), run->routes.end(), [](const auto &route) { return route.second.webConfirm; }))
        run->scheduler->SetWebReport(run->config.WebReportHost());
    // Names asked again by hand go to their registries, never to a zone file.
    if (run->config.zonePrefilter && !recheck && !run->config.zoneFolder.isEmpty()) {
        auto zones
            = std::make_shared<TZoneSet>(run->config.zoneFolder, run->config.extensions, run->config.zoneMaxAgeDays);
        if (!zones->Empty()) {
            run->scheduler->SetZones(zones);
            run->zones = std::move(zones);
        }
    }
    run->resolver = dm_.Resolver();
    run->source = &dm_.Source();
    run->results = &dm_.Results();
    if (run->config.fastDns) {
        run->redirectAddresses = ProbeRedirectsInBackground(dm_.Resolver(), run->config.extensions);
        run->redirectDeadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(RunDefaults::kRedirectProbeMs);
    }
    const int32_t count = run->config.EffectiveWorkers();
    run->scheduler->SetWorkers(count);
    // A loop per core shares out the queries in flight.
    std::vector<std::unique_ptr<TCheckLoop>> loops;
    const int32_t loopCount
        = std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()), 1, std::max<int32_t>(1, count));
    try {
        for (int32_t index = 0; index < loopCount; ++index) {
            const int32_t share = count / loopCount + (index < count % loopCount ? 1 : 0);
            loops.push_back(std::make_unique<TCheckLoop>(
                run, share, blockingCalls_, dispatcher_, [this](TCheckLoop *ended) { LoopEnded(ended); }));
        }
    } catch (const std::exception &) {
        throw std::runtime_error(
            QCoreApplication::translate("SearchControl", "无法开始查询：系统资源不足").toStdString());
    }

    decidedAtStart_ = recheck ? dm_.Results().Decided() : 0;
    if (recheck) {
        dm_.Results().ForgetUndecided({config.recheckNames.begin(), config.recheckNames.end()});
        dm_.Source().Reset(run->config);
        progress_.Start(static_cast<int64_t>(again.size()));
        run->scheduler->Seed(std::move(again));
    } else if (resumed) {
        // The counter goes on from the names the lists hold already.
        const int64_t decidedBefore = dm_.Results().Decided();
        dm_.Source().Reset(run->config, {}, std::move(dictionary));
        dm_.Source().SetPosition(resumed->sourcePosition);
        for (const std::string &label : resumed->drawnLabels)
            dm_.Source().RememberDrawnLabel(label);
        const std::optional<int64_t> labels = dm_.Source().Remaining();
        progress_.GoOn(labels ? std::optional<int64_t>(*labels * static_cast<int64_t>(run->config.extensions.size())
                                + static_cast<int64_t>(resumed->undecided.size()) + decidedBefore)
                              : std::nullopt,
            decidedBefore);
        run->scheduler->SetFiled(std::move(filed));
        run->scheduler->Seed(resumed->undecided);
    } else {
        dm_.Results().Reset();
        dm_.Source().Reset(run->config, {}, std::move(dictionary));
        const std::optional<int64_t> labels = dm_.Source().Total();
        progress_.Start(labels ? std::optional<int64_t>(*labels * static_cast<int64_t>(run->config.extensions.size()))
                               : std::nullopt);
    }
    run_ = run;
    tableProblems_ = std::move(problems);
    running_ = true;
    stopping_ = false;
    writeFailed_ = false;
    if (!stateFile_.isEmpty()) {
        rulesJson_ = std::move(rulesJson);
        runId_ = NewRunId();
        // The drawn labels' file holds what the state counts, no more.
        drawnWritten_ = resumed ? resumed->drawnLabels.size() : 0;
        try {
            StartDrawnLabels(stateFile_, runId_, resumed ? resumed->drawnLabels : std::vector<std::string>());
        } catch (const TFileError &error) {
            FailWrite(error.path, error.code);
        }
        // A new run's state replaces an older one at once, before any
        // worker runs: nothing is filed yet, so no record goes out before
        // the caller has set up where records go.
        Checkpoint();
        checkpointTimer_->start();
    }
    queriesInFlight_ = count;
    loops_ = std::move(loops);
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
    // A run held up by a registry's limit says so: slow, not frozen.
    if (const QString waiting = WaitingOn(); !waiting.isEmpty())
        text += QCoreApplication::translate("SearchControl", " · 等待 %1 限速…").arg(waiting);
    if (run_) {
        for (const auto &[ext, reason] : run_->scheduler->Paused())
            text += QStringLiteral(" · %1 %2").arg(ServerOf(ext), QString::fromStdString(reason));
    }
    emit ProgressChanged(text);
}

QString TSearchControl::WaitingOn() const
{
    if (!run_ || !running_)
        return {};
    const std::string ext = run_->scheduler->WaitingOn();
    return ext.empty() ? QString() : ServerOf(ext);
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
    const auto owned = std::find_if(
        loops_.begin(), loops_.end(), [loop](const auto &candidate) { return candidate.get() == loop; });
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
    const auto allFinished
        = [this] { return std::all_of(loops_.begin(), loops_.end(), [](const auto &loop) { return loop->Finished(); }); };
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
