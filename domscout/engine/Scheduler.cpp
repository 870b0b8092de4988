/*
 * Shares out names, one label with one extension each, among workers so that every registry is
 * asked at the pace its own budget allows. Names wait in lanes, one per registry service, filled
 * from the source a label at a time; a worker takes a job through Next or TryNext and gives it
 * back through Finish, ToWebReport or Abandon. A job that Finish calls done stays in outstanding_
 * until Reported, so Snapshot can still list it as undecided. One mutex, lock_, guards the lanes,
 * the source and the counters, and changed_ wakes workers waiting in Next. Filed names and zones
 * are looked up as labels are queued, so they have to be set before the first job is asked for.
 */
#include "engine/Scheduler.h"

#include "engine/CandidateSource.h"
#include "zone/ZoneSet.h"

#include <algorithm>
#include <cmath>

namespace {

// Labels kept ready for every registry, and the most one slow registry may
// fall behind the others before the source is read no further.
constexpr size_t kPendingLabels = 256;
constexpr size_t kMostLabelsBehind = 8192;
// Once a registry has answered calmly this long, its names backing off from
// a bad spell are asked again at once; its gap paces them.
constexpr auto kCalmBeforeRelease = std::chrono::seconds(1);
// A registry that names a longer wait is paused rather than waited for.
constexpr auto kLongestWait = std::chrono::minutes(15);

// Sorts an outcome for the budget. A verdict counts as an answer whatever else the outcome holds;
// Final and Passing become Other, which Finish takes neither as an answer nor as trouble with the
// registry.
TRegistryBudget::Ending EndingOf(const Outcome &outcome)
{
    using Ending = TRegistryBudget::Ending;
    if (outcome.verdict != Verdict::Unknown)
        return Ending::Answered;
    switch (outcome.undecided) {
    case Outcome::Undecided::Throttled:
        return Ending::Throttled;
    case Outcome::Undecided::Unreadable:
        return Ending::Unreadable;
    case Outcome::Undecided::Unreachable:
        return Ending::Failed;
    case Outcome::Undecided::Final:
    case Outcome::Undecided::Passing:
        break;
    }
    return Ending::Other;
}

} // namespace

// Extensions that map to the same service share one lane: with both "a" and "b" served by "x",
// there is a single lane "x", paced by the limits of whichever is listed first. An extension
// missing from `services` is its own service.
TScheduler::TScheduler(TCandidateSource &source, std::vector<std::string> extensions,
    std::map<std::string, TServerLimits> limits, TRetryPolicy retry, const std::map<std::string, std::string> &services)
    : source_(source), extensions_(std::move(extensions)), retry_(retry)
{
    for (const std::string &ext : extensions_) {
        const auto shared = services.find(ext);
        const std::string &service = shared == services.end() ? ext : shared->second;
        laneOf_[ext] = service;
        if (lanes_.count(service))
            continue; // the first extension of a shared service gives its budget
        order_.push_back(service);
        const TServerLimits laneLimits = limits.count(ext) ? limits.at(ext) : TServerLimits{};
        lanes_.emplace(service, Lane{{}, {}, TRegistryBudget(laneLimits, retry_.health, retry_.maxGapMs), {}});
    }
}

// The caller holds lock_. The lookups throw for an extension the scheduler was not built with,
// which is why Seed checks laneOf_ first, and a job in the WebReport stage needs webLane_ to be
// set.
TScheduler::Lane &TScheduler::LaneOf(const TJob &job)
{
    switch (job.stage) {
    case JobStage::Registry:
        break;
    case JobStage::WebReport:
        return lanes_.at(webLane_);
    }
    return lanes_.at(laneOf_.at(job.ext));
}

// The first call decides; later ones change nothing. No extension maps to this lane, so Refill
// queues nothing in it: its names come from ToWebReport, or back from a worker.
void TScheduler::SetWebReport(const std::string &host)
{
    std::lock_guard guard(lock_);
    if (!webLane_.empty())
        return;
    // A registry service may already go by the host's name; the prefix then keeps the two lanes,
    // and their budgets, apart.
    webLane_ = lanes_.count(host) ? "web " + host : host;
    order_.push_back(webLane_);
    lanes_.emplace(webLane_, Lane{{}, {}, TRegistryBudget({}, retry_.health, retry_.maxGapMs), {}});
}

void TScheduler::SetWorkers(int workers)
{
    std::lock_guard guard(lock_);
    workers_ = std::max(1, workers);
}

// Puts back names an earlier run left undecided. Those whose extension is not part of this run, or
// which are already filed, are dropped, so SetFiled has to come first. Zones are not consulted
// here.
void TScheduler::Seed(std::vector<TJob> jobs)
{
    std::lock_guard guard(lock_);
    for (TJob &job : jobs) {
        if (!laneOf_.count(job.ext) || filed_.count(job.label + "." + job.ext))
            continue;
        job.probe = false;
        // Set before LaneOf, which picks the lane by stage.
        job.stage = JobStage::Registry;
        LaneOf(job).pending.push_back(std::move(job));
    }
    changed_.notify_all();
}

void TScheduler::SetFiled(std::unordered_set<std::string> names)
{
    std::lock_guard guard(lock_);
    filed_ = std::move(names);
}

void TScheduler::SetZones(std::shared_ptr<const TZoneSet> zones)
{
    std::lock_guard guard(lock_);
    zones_ = std::move(zones);
}

// Draws labels until the shortest lane has enough, the longest has too many, or too many zone
// names wait. With lanes of 10 and 300 names, at most 246 labels are drawn, taking the counters to
// 256 and 546. The caller holds lock_.
void TScheduler::Refill()
{
    const auto [fewest, most] = std::minmax_element(lanes_.begin(), lanes_.end(),
        [](const auto &a, const auto &b) { return a.second.pending.size() < b.second.pending.size(); });
    if (fewest == lanes_.end())
        return;
    size_t least = fewest->second.pending.size();
    size_t greatest = most->second.pending.size();
    while (!sourceDone_ && least < kPendingLabels && greatest < kMostLabelsBehind && zoned_.size() < kPendingLabels) {
        std::string label;
        if (!source_.Next(label)) {
            sourceDone_ = true;
            break;
        }
        for (const std::string &ext : extensions_) {
            if (!filed_.empty() && filed_.count(label + "." + ext))
                continue;
            TJob job{label, ext, 0, {}, {}, 0, false};
            if (zones_ && zones_->Registered(label, ext)) {
                // A name found in a zone is settled without a question, so it skips the registry's
                // lane and costs none of its budget.
                job.settled = Outcome::Taken(0, ReasonCode::Zone);
                job.settledBy = DecidedBy::Zone;
                zoned_.push_back(std::move(job));
            } else {
                lanes_.at(laneOf_.at(ext)).pending.push_back(std::move(job));
            }
        }
        // An estimate: filed and zoned names lengthen no lane yet count here. The next call starts
        // again from the real sizes.
        ++least;
        ++greatest;
    }
}

// A job in flight may still come back as a retry or go on to the web report, so empty lanes alone
// do not end the run.
bool TScheduler::AllDone() const
{
    if (!sourceDone_ || inFlight_ > 0)
        return false;
    if (!zoned_.empty())
        return false;
    return std::all_of(lanes_.begin(), lanes_.end(),
        [](const auto &entry) { return entry.second.pending.empty() && entry.second.retries.empty(); });
}

int TScheduler::FairShare() const
{
    // Twice an even share of the workers among the registries with work:
    // room for a fast one to use what slow ones leave, while one that has
    // gone silent can hold no more than that.
    const int busy = static_cast<int>(
        std::count_if(lanes_.begin(), lanes_.end(), [](const auto &entry) { return entry.second.HasWork(); }));
    // Rounded up: 10 workers and 3 busy registries give (20 + 2) / 3 = 7 each. With one busy
    // registry, or none, the share is all the workers.
    return busy <= 1 ? workers_ : std::max(1, (2 * workers_ + busy - 1) / busy);
}

// The copy in outstanding_ is what Snapshot saves while a worker holds the job. inFlight_ falls
// when the job is given back, but the copy may stay longer, until Reported.
TJob TScheduler::HandOut(TJob job)
{
    ++inFlight_;
    job.id = nextId_++;
    outstanding_.emplace(job.id, job);
    return job;
}

// Blocks until there is a job; nothing means the run is over or stopped.
std::optional<TJob> TScheduler::Next()
{
    std::unique_lock guard(lock_);
    return NextLocked(guard);
}

// Never waits. Without a job or `finished`, the offer names when to ask again, or no time if
// something else has to change first.
TScheduler::Offer TScheduler::TryNext()
{
    std::lock_guard guard(lock_);
    return OfferLocked();
}

std::optional<TJob> TScheduler::NextLocked(std::unique_lock<std::mutex> &guard)
{
    // Waiting lets go of the lock, so everything is judged anew after each wake, early or spurious
    // ones included.
    for (;;) {
        Offer offer = OfferLocked();
        if (offer.job || offer.finished)
            return std::move(offer.job);
        if (offer.askAgainAt)
            changed_.wait_until(guard, *offer.askAgainAt);
        else
            changed_.wait(guard);
    }
}

TScheduler::Offer TScheduler::OfferLocked()
{
    const auto handOut = [this](TJob job) { return Offer{HandOut(std::move(job)), std::nullopt, false}; };
    if (stopped_)
        return Offer{std::nullopt, std::nullopt, true};
    const Clock::time_point now = Clock::now();
    for (auto &[service, lane] : lanes_) {
        // Due retries go back before Refill, so that it counts them in the lane's length.
        while (!lane.retries.empty() && lane.retries.begin()->first <= now) {
            lane.pending.push_front(std::move(lane.retries.begin()->second.job));
            lane.retries.erase(lane.retries.begin());
        }
    }
    Refill();
    if (!zoned_.empty()) {
        TJob job = std::move(zoned_.front());
        zoned_.pop_front();
        return handOut(std::move(job));
    }

    // A registry held past its bound gives up its names once nothing
    // else is left to do.
    const bool othersIdle = std::all_of(lanes_.begin(), lanes_.end(),
        [now](const auto &entry) { return entry.second.budget.Held(now) || !entry.second.HasWork(); });
    const int fairShare = FairShare();

    // Round robin over the registries, so that one registry's gap never
    // holds up the others.
    std::optional<Clock::time_point> wake;
    const auto wakeAt = [&wake](Clock::time_point at) {
        // A time of max() stands for no known moment and must not become a wake-up; of the others
        // the earliest wins.
        if (at != Clock::time_point::max() && (!wake || at < *wake))
            wake = at;
    };
    for (size_t step = 0; step < order_.size(); ++step) {
        const std::string &service = order_[(rotation_ + step) % order_.size()];
        Lane &lane = lanes_.at(service);
        if (lane.pending.empty())
            continue;
        // One name is given up per call, settled here so that the worker reports it without
        // asking. The budget's Started is not called for it, and Finish accordingly skips Ended.
        if (lane.budget.HeldPastBound(now) && othersIdle) {
            TJob job = std::move(lane.pending.front());
            lane.pending.pop_front();
            job.settled = HeldOutcome(lane, now);
            lane.budget.CountUndecided();
            return handOut(std::move(job));
        }
        // Without this wake-up a waiting worker could sleep past the moment when the held names
        // may be given up.
        if (const auto bound = lane.budget.DownBoundAt(); bound && *bound > now)
            wakeAt(*bound);
        const TRegistryBudget::Decision decision = lane.budget.MayStart(now, fairShare);
        if (decision.gate == TRegistryBudget::Gate::Paused) {
            TJob job = std::move(lane.pending.front());
            lane.pending.pop_front();
            job.settled = Outcome::Unknown(decision.reason);
            lane.budget.CountUndecided();
            return handOut(std::move(job));
        }
        if (decision.gate == TRegistryBudget::Gate::Wait) {
            wakeAt(decision.until);
            continue;
        }
        // The next search begins just after the registry served: with 3 lanes, rotation 1 and step
        // 1, lane 2 is served and rotation becomes 0. Names settled above leave it as it is.
        rotation_ = (rotation_ + step + 1) % order_.size();
        TJob job = std::move(lane.pending.front());
        lane.pending.pop_front();
        job.probe = decision.gate == TRegistryBudget::Gate::Probe;
        // Each start is matched by one Ended, in Finish, ToWebReport or Abandon, with the same
        // probe flag.
        lane.budget.Started(now, job.probe);
        return handOut(std::move(job));
    }
    if (AllDone()) {
        // Workers asleep in Next have no time to wake at; this lets them see the end too.
        changed_.notify_all();
        return Offer{std::nullopt, std::nullopt, true};
    }
    for (const auto &[service, lane] : lanes_) {
        if (!lane.retries.empty())
            wakeAt(lane.retries.begin()->first);
    }
    return Offer{std::nullopt, wake, false};
}

// True means the job is done for this run: the caller reports the outcome and then calls Reported.
// False means the name is back in its lane, or waiting there for a retry, and there is nothing to
// report.
bool TScheduler::Finish(TJob &job, const Outcome &outcome)
{
    std::lock_guard guard(lock_);
    Lane &lane = LaneOf(job);
    --inFlight_;
    changed_.notify_all();
    if (job.settled)
        return true; // not asked: no try, and nothing learnt of the registry
    const Clock::time_point now = Clock::now();
    const TRegistryBudget::Ending ending = EndingOf(outcome);
    // Bounded before it meets a time point: 2^63 seconds would overflow.
    const std::optional<std::chrono::seconds> serverWait
        = outcome.retryAfter ? std::optional(BoundedServerWait(*outcome.retryAfter)) : std::nullopt;
    const bool longWait = serverWait && *serverWait > kLongestWait;
    lane.budget.Ended(now, ending, job.probe, longWait ? std::nullopt : serverWait);
    const bool probe = std::exchange(job.probe, false);
    const auto keepForLater = [&] {
        // Taken out as it is queued again, or Snapshot would list the name twice.
        outstanding_.erase(job.id);
        lane.pending.push_front(job);
        return false;
    };
    if (ending == TRegistryBudget::Ending::Throttled || ending == TRegistryBudget::Ending::Unreadable
        || ending == TRegistryBudget::Ending::Failed)
        lane.lastTrouble = {outcome.reasonCode, outcome.reasonDetail, outcome.undecided};
    if (stopped_ && outcome.verdict == Verdict::Unknown)
        return keepForLater(); // cut by the stop, or not asked again before it: a later run's
    if (longWait) {
        // This name ends undecided at once; OfferLocked settles the lane's other names the same
        // way while the pause lasts.
        lane.budget.Pause(now + *serverWait, ReasonCode::Paused);
        ++job.tries;
        lane.budget.CountUndecided();
        return true;
    }
    // A held registry's names wait for it without losing tries.
    if (lane.budget.Held(now) && ending != TRegistryBudget::Ending::Answered
        && ending != TRegistryBudget::Ending::Other)
        return keepForLater();
    ++job.tries;
    if (ending == TRegistryBudget::Ending::Answered)
        ReleaseRetries(lane, now, probe);
    if (outcome.verdict != Verdict::Unknown)
        return true;
    // `tries` already counts this attempt: with maxTries 3, the third undecided outcome is the
    // last.
    if (!outcome.MayPass() || job.tries >= retry_.maxTries) {
        lane.budget.CountUndecided();
        return true;
    }
    std::chrono::milliseconds delay;
    if (serverWait) {
        delay = std::chrono::duration_cast<std::chrono::milliseconds>(*serverWait);
    } else {
        // Doubles with each try, plus up to half as much again so that names do not return
        // together: a base of 1000 ms gives 4000 to 6000 ms after the third try. The cap is
        // applied before the cast, so a huge power cannot overflow the integer.
        const double backOff = retry_.baseDelayMs * std::pow(2.0, job.tries - 1);
        std::uniform_real_distribution<double> spread(1.0, 1.5);
        delay = std::chrono::milliseconds(
            static_cast<int64_t>(std::min<double>(backOff * spread(jitter_), retry_.maxGapMs)));
    }
    // The flag keeps ReleaseRetries from cutting short a wait the server asked for.
    lane.retries.emplace(now + delay, Lane::Retry{job, serverWait.has_value()});
    outstanding_.erase(job.id);
    return false;
}

// Sends backed-off names back into the lane early, after a probe or a calm spell. Names with a
// wait the server named stay until they are due.
void TScheduler::ReleaseRetries(Lane &lane, Clock::time_point now, bool probe)
{
    if (lane.retries.empty() || !(probe || lane.budget.CalmFor(now, kCalmBeforeRelease)))
        return;
    std::erase_if(lane.retries, [&lane](auto &entry) {
        if (entry.second.serverNamedWait)
            return false;
        lane.pending.push_back(std::move(entry.second.job));
        return true;
    });
}

// Picks the reason reported for names given up on a held registry: throttling if it is smothered
// but not down, the last trouble seen if that says more than being unreachable, and otherwise
// plain Down.
Outcome TScheduler::HeldOutcome(const Lane &lane, Clock::time_point now)
{
    const Lane::Trouble &seen = lane.lastTrouble;
    if (!lane.budget.Down() && lane.budget.Smothered(now))
        return Outcome::Unknown(ReasonCode::Throttled);
    if (seen.reason == ReasonCode::None || seen.kind == Outcome::Undecided::Unreachable)
        return Outcome::Unknown(ReasonCode::Down);
    return Outcome::Unknown(seen.reason, seen.detail);
}

// Takes the place of Finish when the registry's answer leads on to a web report. The registry's
// budget is settled first, while the stage still points to its lane; no try is counted.
void TScheduler::ToWebReport(TJob &job, const Outcome &registryAnswer)
{
    std::lock_guard guard(lock_);
    Lane &lane = LaneOf(job);
    --inFlight_;
    changed_.notify_all();
    const Clock::time_point now = Clock::now();
    lane.budget.Ended(now, EndingOf(registryAnswer), job.probe);
    ReleaseRetries(lane, now, std::exchange(job.probe, false));
    outstanding_.erase(job.id);
    if (webLane_.empty() || stopped_) {
        lane.pending.push_front(job); // a later run asks it again
        return;
    }
    job.stage = JobStage::WebReport;
    lanes_.at(webLane_).pending.push_front(job);
}

// Gives a job back as if it had not been handed out: tries stay as they were and a settled outcome
// is dropped. The budget hears of it only if the job was really started.
void TScheduler::Abandon(const TJob &job)
{
    std::lock_guard guard(lock_);
    Lane &lane = LaneOf(job);
    --inFlight_;
    if (!job.settled)
        lane.budget.Ended(Clock::now(), TRegistryBudget::Ending::Other, job.probe);
    outstanding_.erase(job.id);
    TJob again = job;
    again.settled.reset();
    again.probe = false;
    lane.pending.push_front(std::move(again));
    changed_.notify_all();
}

// To be called once the outcome is recorded; a snapshot taken earlier still holds the name, so a
// later run would ask it again rather than lose it.
void TScheduler::Reported(const TJob &job)
{
    std::lock_guard guard(lock_);
    outstanding_.erase(job.id);
}

TSchedulerSnapshot TScheduler::Snapshot(size_t drawnFrom) const
{
    std::lock_guard guard(lock_);
    TSchedulerSnapshot snapshot;
    // The source is read only under this lock, so its position matches the
    // labels queued here.
    snapshot.sourcePosition = source_.Position();
    snapshot.drawnCount = static_cast<int64_t>(source_.DrawnCount());
    snapshot.drawnLabels = source_.DrawnLabels(drawnFrom);
    for (const auto &[service, lane] : lanes_) {
        snapshot.undecided.insert(snapshot.undecided.end(), lane.pending.begin(), lane.pending.end());
        for (const auto &[due, retry] : lane.retries)
            snapshot.undecided.push_back(retry.job);
    }
    snapshot.undecided.insert(snapshot.undecided.end(), zoned_.begin(), zoned_.end());
    // Covers jobs with a worker and those finished but not yet reported.
    for (const auto &[id, job] : outstanding_)
        snapshot.undecided.push_back(job);
    for (TJob &job : snapshot.undecided) {
        job.settled.reset(); // a pause is this run's, not the next one's
        job.settledBy = DecidedBy::None;
        job.probe = false;
        job.stage = JobStage::Registry; // the registry's answer is asked again
    }
    return snapshot;
}

// Hands out nothing more, but jobs already with workers may still finish; what they leave
// undecided returns to the lanes for Snapshot.
void TScheduler::Stop()
{
    std::lock_guard guard(lock_);
    stopped_ = true;
    changed_.notify_all();
}

std::map<std::string, std::string> TScheduler::Paused() const
{
    std::lock_guard guard(lock_);
    std::map<std::string, std::string> paused;
    const Clock::time_point now = Clock::now();
    for (const auto &[service, lane] : lanes_) {
        if (const ReasonCode reason = lane.budget.PauseReason(now); reason != ReasonCode::None)
            paused[service] = ReasonText(reason);
    }
    return paused;
}

std::string TScheduler::RegistryOf(const std::string &ext) const
{
    const auto lane = laneOf_.find(ext); // fixed since construction: no lock needed
    return lane == laneOf_.end() ? ext : lane->second;
}

// Counted per service, so extensions that share one get the same number.
uint64_t TScheduler::Recoveries(const std::string &ext) const
{
    std::lock_guard guard(lock_);
    const auto lane = laneOf_.find(ext);
    return lane == laneOf_.end() ? 0 : lanes_.at(lane->second).budget.Recoveries();
}

TRegistryReports TScheduler::Registries() const
{
    std::lock_guard guard(lock_);
    TRegistryReports reports;
    const Clock::time_point now = Clock::now();
    for (const std::string &service : order_) {
        const Lane &lane = lanes_.at(service);
        TRegistryReport report;
        report.registry = service;
        lane.budget.Fill(report, now);
        // Names now with a worker are not counted as waiting.
        report.waiting = static_cast<int64_t>(lane.pending.size() + lane.retries.size());
        reports.push_back(std::move(report));
    }
    return reports;
}
