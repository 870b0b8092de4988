#include "engine/Scheduler.h"

#include "engine/CandidateSource.h"
#include "engine/ZoneSet.h"

#include <algorithm>
#include <cmath>

namespace {

// Labels kept ready for every registry, and the most one slow registry may
// fall behind the others before the source is read no further.
constexpr size_t kPendingLabels = 256;
constexpr size_t kMostLabelsBehind = 8192;
// A registry that throttles or fails gets a gap a quarter wider, at most
// once per gap (a burst of refusals counts once), starting from 20 ms; each
// answer narrows it by 1 %, back towards its own: the rate settles just
// under what the registry accepts.
constexpr double kGapWidening = 1.25;
constexpr double kGapEasing = 0.99;
constexpr double kThrottledWidening = 1.05;
constexpr double kGapCreeping = 0.998;
constexpr double kGapReturning = 0.95;
constexpr double kMeasuredMargin = 1.02;
constexpr size_t kLeastAnswersToMeasure = 10;
constexpr auto kRateWindow = std::chrono::seconds(5);
constexpr double kFirstGapMs = 20;
constexpr auto kLeastWideningInterval = std::chrono::milliseconds(100);
constexpr auto kCalmBeforeRelease = std::chrono::seconds(1);
// A registry that names a longer wait is paused rather than waited for.
constexpr auto kLongestWait = std::chrono::minutes(15);
constexpr auto kQuotaPeriod = std::chrono::hours(24);

} // namespace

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
        Lane &lane = lanes_[service];
        lane.limits = limits.count(ext) ? limits.at(ext) : TServerLimits{};
        lane.gapMs = lane.limits.minGapMs;
    }
}

TScheduler::Lane &TScheduler::LaneOf(const TJob &job)
{
    return lanes_[laneOf_.at(job.ext)];
}

void TScheduler::Seed(std::vector<TJob> jobs)
{
    std::lock_guard guard(lock_);
    for (TJob &job : jobs) {
        if (!laneOf_.count(job.ext) || filed_.count(job.label + "." + job.ext))
            continue;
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
            TJob job{label, ext, 0, {}, {}, 0};
            if (zones_ && zones_->Registered(label, ext)) {
                job.settled = Outcome::Taken(0, kZoneReason);
                job.settledBy = kZoneMethod;
                zoned_.push_back(std::move(job));
            } else {
                lanes_[laneOf_.at(ext)].pending.push_back(std::move(job));
            }
        }
        ++least;
        ++greatest;
    }
}

bool TScheduler::AllDone() const
{
    if (!sourceDone_ || inFlight_ > 0)
        return false;
    if (!zoned_.empty())
        return false;
    return std::all_of(lanes_.begin(), lanes_.end(),
        [](const auto &entry) { return entry.second.pending.empty() && entry.second.retries.empty(); });
}

std::optional<TJob> TScheduler::Next()
{
    std::unique_lock guard(lock_);
    for (;;) {
        if (stopped_)
            return std::nullopt;
        const Clock::time_point now = Clock::now();
        for (auto &[service, lane] : lanes_) {
            while (!lane.retries.empty() && lane.retries.begin()->first <= now) {
                lane.pending.push_front(std::move(lane.retries.begin()->second.job));
                lane.retries.erase(lane.retries.begin());
            }
        }
        Refill();
        if (!zoned_.empty()) {
            TJob job = std::move(zoned_.front());
            zoned_.pop_front();
            ++LaneOf(job).inFlight; // gone again at once: no query is made
            ++inFlight_;
            job.id = nextId_++;
            outstanding_.emplace(job.id, job);
            return job;
        }

        // Round robin over the registries, so that one registry's gap never
        // holds up the others.
        std::optional<Clock::time_point> wake;
        std::string gapped;
        for (size_t step = 0; step < order_.size(); ++step) {
            const std::string &service = order_[(rotation_ + step) % order_.size()];
            Lane &lane = lanes_[service];
            if (lane.pending.empty())
                continue;
            if (lane.pausedUntil > now || QuotaUsed(lane, now)) {
                TJob job = std::move(lane.pending.front());
                lane.pending.pop_front();
                job.settled = Outcome::Unknown(lane.pauseReason);
                ++lane.inFlight;
                ++inFlight_;
                job.id = nextId_++;
                outstanding_.emplace(job.id, job);
                return job;
            }
            if (lane.inFlight >= lane.limits.maxParallel)
                continue;
            if (lane.nextStart > now) {
                if (!wake || lane.nextStart < *wake) {
                    wake = lane.nextStart;
                    gapped = service;
                }
                continue;
            }
            rotation_ = (rotation_ + step + 1) % order_.size();
            TJob job = std::move(lane.pending.front());
            lane.pending.pop_front();
            ++lane.inFlight;
            ++inFlight_;
            lane.nextStart = now + std::chrono::microseconds(static_cast<int64_t>(lane.gapMs * 1000));
            if (lane.limits.dailyQuota > 0)
                lane.starts.push_back(now);
            waitingOn_.clear();
            job.id = nextId_++;
            outstanding_.emplace(job.id, job);
            return job;
        }
        if (AllDone()) {
            changed_.notify_all();
            return std::nullopt;
        }
        for (const auto &[service, lane] : lanes_) {
            if (!lane.retries.empty() && (!wake || lane.retries.begin()->first < *wake))
                wake = lane.retries.begin()->first;
        }
        waitingOn_ = gapped;
        if (wake)
            changed_.wait_until(guard, *wake);
        else
            changed_.wait(guard);
    }
}

bool TScheduler::QuotaUsed(Lane &lane, Clock::time_point now)
{
    if (lane.limits.dailyQuota <= 0)
        return false;
    while (!lane.starts.empty() && now - lane.starts.front() >= kQuotaPeriod)
        lane.starts.pop_front();
    if (static_cast<int>(lane.starts.size()) < lane.limits.dailyQuota)
        return false;
    lane.pausedUntil = lane.starts.front() + kQuotaPeriod;
    lane.pauseReason = kQuotaUsedReason;
    return true;
}

bool TScheduler::Finish(TJob &job, const Outcome &outcome)
{
    std::lock_guard guard(lock_);
    Lane &lane = LaneOf(job);
    --lane.inFlight;
    --inFlight_;
    changed_.notify_all();
    if (job.settled)
        return true; // not asked: no try, and nothing learnt of the registry
    ++job.tries;
    const Clock::time_point now = Clock::now();
    if (outcome.throttled || outcome.passing) {
        const auto gap = std::chrono::microseconds(static_cast<int64_t>(lane.gapMs * 1000));
        if (now - lane.widened >= std::max<Clock::duration>(gap, kLeastWideningInterval)) {
            double wider = std::max(lane.gapMs * kGapWidening, kFirstGapMs);
            // A registry that says it was asked too often has just shown
            // what it accepts: the pace of its answers over the last
            // seconds. Settle just above that gap rather than far above.
            if (outcome.throttled && lane.answered.size() >= kLeastAnswersToMeasure) {
                // A burst of answers in a blink says little: a second at least.
                const double spanMs
                    = std::max(1000.0, std::chrono::duration<double, std::milli>(now - lane.answered.front()).count());
                lane.acceptedGapMs = spanMs / static_cast<double>(lane.answered.size()) * kMeasuredMargin;
                wider = std::max(lane.gapMs * kThrottledWidening, lane.acceptedGapMs);
            }
            lane.gapMs = std::min<double>(wider, retry_.maxGapMs);
            lane.widened = now;
        }
    } else if (outcome.verdict != Verdict::Unknown) {
        lane.answered.push_back(now);
        while (now - lane.answered.front() > kRateWindow)
            lane.answered.pop_front();
        // Close to what the registry accepts, creep towards it; far above,
        // come back quickly.
        const double easing = lane.acceptedGapMs <= 0 ? kGapEasing
            : lane.gapMs > lane.acceptedGapMs * 1.1   ? kGapReturning
                                                      : kGapCreeping;
        lane.gapMs = std::max<double>(lane.limits.minGapMs, lane.gapMs * easing);
        // The registry answers again and has refused nothing for a while:
        // the names backing off from its bad spell need wait no longer;
        // its gap paces them.
        if (!lane.retries.empty() && now - lane.widened >= kCalmBeforeRelease) {
            std::erase_if(lane.retries, [&lane](auto &entry) {
                if (entry.second.serverNamedWait)
                    return false;
                lane.pending.push_back(std::move(entry.second.job));
                return true;
            });
        }
    }
    changed_.notify_all();
    if (outcome.retryAfter && *outcome.retryAfter > kLongestWait) {
        lane.pausedUntil = now + *outcome.retryAfter;
        lane.pauseReason = kServerPausedReason;
        return true;
    }
    if (outcome.verdict != Verdict::Unknown || !outcome.passing || job.tries >= retry_.maxTries)
        return true;
    if (stopped_) {
        // Stopped: it stays undecided for a later run, with the try it had.
        outstanding_.erase(job.id);
        lane.pending.push_front(job);
        return false;
    }
    std::chrono::milliseconds delay;
    if (outcome.retryAfter) {
        delay = std::chrono::duration_cast<std::chrono::milliseconds>(*outcome.retryAfter);
    } else {
        const double backOff = retry_.baseDelayMs * std::pow(2.0, job.tries - 1);
        std::uniform_real_distribution<double> spread(1.0, 1.5);
        delay = std::chrono::milliseconds(
            static_cast<int64_t>(std::min<double>(backOff * spread(jitter_), retry_.maxGapMs)));
    }
    lane.retries.emplace(now + delay, Lane::Retry{job, outcome.retryAfter.has_value()});
    outstanding_.erase(job.id);
    return false;
}

void TScheduler::Abandon(const TJob &job)
{
    std::lock_guard guard(lock_);
    Lane &lane = LaneOf(job);
    --lane.inFlight;
    --inFlight_;
    outstanding_.erase(job.id);
    TJob again = job;
    again.settled.reset();
    lane.pending.push_front(std::move(again));
    changed_.notify_all();
}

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
    for (const auto &[id, job] : outstanding_)
        snapshot.undecided.push_back(job);
    for (TJob &job : snapshot.undecided) {
        job.settled.reset(); // a pause is this run's, not the next one's
        job.settledBy.clear();
    }
    return snapshot;
}

void TScheduler::Stop()
{
    std::lock_guard guard(lock_);
    stopped_ = true;
    changed_.notify_all();
}

std::string TScheduler::WaitingOn() const
{
    std::lock_guard guard(lock_);
    return waitingOn_;
}

std::map<std::string, std::string> TScheduler::Paused() const
{
    std::lock_guard guard(lock_);
    std::map<std::string, std::string> paused;
    const Clock::time_point now = Clock::now();
    for (const auto &[service, lane] : lanes_) {
        if (lane.pausedUntil > now)
            paused[service] = lane.pauseReason;
    }
    return paused;
}

TRegistryReports TScheduler::Registries() const
{
    std::lock_guard guard(lock_);
    TRegistryReports reports;
    for (const std::string &service : order_) {
        const Lane &lane = lanes_.at(service);
        TRegistryReport report;
        report.registry = service;
        report.gapMs = lane.gapMs;
        report.baseGapMs = lane.limits.minGapMs;
        report.waiting = static_cast<int64_t>(lane.pending.size() + lane.retries.size());
        reports.push_back(std::move(report));
    }
    return reports;
}
