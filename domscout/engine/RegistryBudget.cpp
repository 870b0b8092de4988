#include "engine/RegistryBudget.h"

#include "checkers/Outcome.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using std::chrono::milliseconds;

// A throttle widens the gap a quarter at a time from 20 ms, at most once
// per gap (a burst of throttled answers counts once); with the pace of the
// last seconds' answers known, to just above that pace.
constexpr double kGapWidening = 1.25;
constexpr double kMeasuredWidening = 1.05;
constexpr double kMeasuredMargin = 1.02;
constexpr double kFirstGapMs = 20;
constexpr size_t kLeastAnswersToMeasure = 10;
constexpr auto kRateWindow = std::chrono::seconds(5);
constexpr auto kLeastWideningInterval = milliseconds(100);
// After a calm spell (three seconds, and two gaps at least) the gap returns
// to the registry's own, halving every second.
constexpr auto kCalmBeforeEasing = std::chrono::seconds(3);
constexpr double kEasingHalfLifeSeconds = 1.0;
constexpr double kCloseEnoughMs = 0.5;
constexpr auto kQuotaPeriod = std::chrono::hours(24);
// A failure this soon after a throttle answer is the registry's penalty.
constexpr auto kPenaltyFollows = std::chrono::seconds(10);
// Paced with care: back at half the pace it tolerated (or, not yet known,
// at the pace of its last answers), rising by a fifth of that every second.
// A throttle cuts the pace by a fifth and makes a pace just below the one
// it came at the ceiling for ten minutes.
constexpr double kComeBackSlowdown = 2.0;
constexpr double kRisePerSecond = 0.2;
constexpr double kCeilingMargin = 1.03;
constexpr auto kCeilingHolds = std::chrono::minutes(10);
// Penalty boxes last seconds to minutes: probed every second at first.
constexpr double kPenaltyProbeGrowth = 1.25;

double Milliseconds(TRegistryBudget::Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

} // namespace

TRegistryBudget::TRegistryBudget(TServerLimits limits, THealthPolicy policy, int maxGapMs)
    : limits_(limits), policy_(policy), maxGapMs_(std::max(maxGapMs, limits.minGapMs))
{
    throttleGapMs_ = limits_.minGapMs;
}

double TRegistryBudget::GapMs(Time now) const
{
    if (careful_)
        return CarefulGapMs(now);
    const double base = limits_.minGapMs;
    if (!lastThrottle_ || throttleGapMs_ <= base)
        return base;
    // Calm means a few seconds, and at least two starts at the slow pace
    // without a throttle.
    const auto hold = std::max<Clock::duration>(
        kCalmBeforeEasing, std::chrono::microseconds(static_cast<int64_t>(2000 * throttleGapMs_)));
    const auto calm = now - *lastThrottle_;
    if (calm < hold)
        return throttleGapMs_;
    const double halvings = std::chrono::duration<double>(calm - hold).count() / kEasingHalfLifeSeconds;
    const double gap = base + (throttleGapMs_ - base) * std::exp2(-halvings);
    return gap - base < kCloseEnoughMs ? base : gap;
}

double TRegistryBudget::CarefulGapMs(Time now) const
{
    // Additive increase from the gap of the last throttle (or of the
    // return from a penalty); the throttle itself was the decrease.
    const double base = limits_.minGapMs;
    if (!lastThrottle_ || throttleGapMs_ <= 0)
        return base;
    const double startRate = 1000.0 / throttleGapMs_;
    const double calmSeconds = std::max(0.0, std::chrono::duration<double>(now - *lastThrottle_).count());
    double rate = startRate + risePerSecond_ * calmSeconds;
    if (toleratedGapMs_ > 0 && now < ceilingUntil_)
        rate = std::min(rate, std::max(startRate, 1000.0 / toleratedGapMs_));
    const double gap = 1000.0 / rate;
    return gap - base < kCloseEnoughMs ? base : gap;
}

double TRegistryBudget::AnsweredGapMs(Time now)
{
    while (!answered_.empty() && now - answered_.front() > kRateWindow)
        answered_.pop_front();
    if (answered_.empty())
        return 0;
    // A burst in a blink says little: a second at least.
    const double spanMs = std::max(1000.0, Milliseconds(now - answered_.front()));
    return spanMs / static_cast<double>(answered_.size());
}

bool TRegistryBudget::Smothered(Time now) const
{
    return throttlingSince_ && now - *throttlingSince_ >= policy_.downBound;
}

bool TRegistryBudget::Stalled(Time now) const
{
    // The oldest open query has waited long with nothing back since it
    // started: the registry may have gone silent, and more queries would
    // only wait beside it.
    return !openSince_.empty() && now - openSince_.front() >= policy_.stalledAfter && lastEnd_ < openSince_.front();
}

bool TRegistryBudget::QuotaUsed(Time now)
{
    if (limits_.dailyQuota <= 0)
        return false;
    while (!starts_.empty() && now - starts_.front() >= kQuotaPeriod)
        starts_.pop_front();
    if (static_cast<int>(starts_.size()) < limits_.dailyQuota)
        return false;
    Pause(starts_.front() + kQuotaPeriod, ReasonCode::Quota);
    return true;
}

TRegistryBudget::Decision TRegistryBudget::MayStart(Time now, int fairShare)
{
    if (pausedUntil_ > now || QuotaUsed(now))
        return {Gate::Paused, pausedUntil_, pauseReason_};
    if (downSince_) {
        if (probing_)
            return {Gate::Wait, Time::max(), {}}; // the probe's end wakes the run
        if (now >= nextProbe_)
            return {Gate::Probe, now, {}};
        return {Gate::Wait, nextProbe_, {}};
    }
    if (Smothered(now)) {
        // One probe at a time, at the gap its throttles set.
        if (inFlight_ > 0)
            return {Gate::Wait, Time::max(), {}};
        const Time next
            = std::max(heldUntil_, lastStart_ + std::chrono::microseconds(static_cast<int64_t>(GapMs(now) * 1000)));
        if (next > now)
            return {Gate::Wait, next, {}};
        return {Gate::Probe, now, {}};
    }
    int most = std::max(1, std::min(limits_.maxParallel, fairShare));
    if (failuresInARow_ > 0 || Stalled(now))
        most = 1; // one query finds out whether it is back
    if (inFlight_ >= most)
        return {Gate::Wait, Time::max(), {}};
    Time next = heldUntil_;
    if (started_)
        next = std::max(next, lastStart_ + std::chrono::microseconds(static_cast<int64_t>(GapMs(now) * 1000)));
    if (next > now)
        return {Gate::Wait, next, {}};
    return {Gate::Start, now, {}};
}

void TRegistryBudget::Started(Time now, bool probe)
{
    ++inFlight_;
    openSince_.push_back(now);
    lastStart_ = now;
    started_ = true;
    if (!firstStart_)
        firstStart_ = now;
    if (probe)
        probing_ = true;
    if (limits_.dailyQuota > 0)
        starts_.push_back(now);
}

void TRegistryBudget::Ended(Time now, Ending ending, bool probe, std::optional<std::chrono::seconds> wait)
{
    // The pace it was asked at, before this end changes it.
    const double askedGapMs = GapMs(now);
    inFlight_ = std::max(0, inFlight_ - 1);
    if (!openSince_.empty())
        openSince_.pop_front();
    lastEnd_ = now;
    if (probe)
        probing_ = false;
    switch (ending) {
    case Ending::Answered:
        ++answers_;
        answered_.push_back(now);
        while (now - answered_.front() > kRateWindow)
            answered_.pop_front();
        throttlingSince_.reset();
        Alive(now);
        break;
    case Ending::Throttled:
        ++throttled_;
        // Sent before its penalty began, a throttle says nothing of its end.
        if (!penaltyProbes_ || probe)
            Alive(now);
        if (!throttlingSince_)
            throttlingSince_ = now;
        lastThrottle_ = now;
        lastThrottleAnswer_ = now;
        Widen(now, askedGapMs);
        break;
    case Ending::Unreadable:
        // It answered, so it is there; but an answer that keeps proving
        // nothing is no better than none.
        ++throttled_;
        lastThrottle_ = now;
        Widen(now, askedGapMs);
        Failure(now, probe);
        break;
    case Ending::Failed:
        ++failures_;
        if (!downSince_ && lastThrottleAnswer_ && now - *lastThrottleAnswer_ <= kPenaltyFollows)
            Penalty(now);
        else
            Failure(now, probe);
        break;
    case Ending::Other:
        break;
    }
    if (wait && ending != Ending::Failed) {
        const auto until = now + BoundedServerWait(*wait);
        heldUntil_ = std::max(heldUntil_, until);
    }
}

void TRegistryBudget::Alive(Time now)
{
    lastAlive_ = now;
    failuresInARow_ = 0;
    if (downSince_) {
        downSince_.reset();
        probing_ = false;
        ++recoveries_;
        if (std::exchange(penaltyProbes_, false)) {
            // Out of the penalty box: slowly, from the pace Penalty chose.
            throttleGapMs_ = comeBackGapMs_;
            lastThrottle_ = now;
            lastWidened_ = now;
        }
    }
}

void TRegistryBudget::Penalty(Time now)
{
    careful_ = true;
    if (toleratedGapMs_ > 0 && now < ceilingUntil_) {
        comeBackGapMs_ = toleratedGapMs_ * kComeBackSlowdown;
    } else {
        // What it answered before its penalty is a pace it surely takes.
        const double answeredGap = AnsweredGapMs(now);
        comeBackGapMs_ = answeredGap > 0 ? answeredGap : std::max(throttleGapMs_, kFirstGapMs) * kComeBackSlowdown;
    }
    comeBackGapMs_ = std::min(comeBackGapMs_, maxGapMs_);
    risePerSecond_ = kRisePerSecond * 1000.0 / (toleratedGapMs_ > 0 ? toleratedGapMs_ : comeBackGapMs_);
    // It refuses for a while: one probe at a time finds out when it is over.
    failuresInARow_ = 0;
    downSince_ = now;
    penaltyProbes_ = true;
    probeInterval_ = std::min(policy_.firstPenaltyProbe, policy_.firstProbe);
    nextProbe_ = now + probeInterval_;
}

void TRegistryBudget::Failure(Time now, bool probe)
{
    if (downSince_) {
        if (probe) {
            const double growth = penaltyProbes_ ? kPenaltyProbeGrowth : 2.0;
            probeInterval_
                = std::min(std::chrono::duration_cast<milliseconds>(probeInterval_ * growth), policy_.longestProbe);
            nextProbe_ = now + probeInterval_;
        }
        return;
    }
    ++failuresInARow_;
    const Time silentSince = lastAlive_ ? *lastAlive_ : firstStart_.value_or(now);
    if (failuresInARow_ >= policy_.failuresToDown && now - silentSince >= policy_.leastSilenceToDown) {
        downSince_ = now;
        probeInterval_ = policy_.firstProbe;
        nextProbe_ = now + probeInterval_;
    }
}

void TRegistryBudget::Widen(Time now, double askedGapMs)
{
    // Paced with care, the gap rose since the last throttle; else it stays
    // wide until the calm spell ends, and the throttle gap is the one to widen.
    const double gap = careful_ ? askedGapMs : GapMs(now);
    if (now - lastWidened_ < std::max<Clock::duration>(milliseconds(static_cast<int64_t>(gap)), kLeastWideningInterval))
        return;
    double wider = std::max(gap * kGapWidening, kFirstGapMs);
    if (careful_) {
        // Rising slowly, it was throttled just past what it tolerates.
        toleratedGapMs_ = std::max(gap, kFirstGapMs) * kCeilingMargin;
        ceilingUntil_ = now + kCeilingHolds;
        risePerSecond_ = kRisePerSecond * 1000.0 / toleratedGapMs_;
    } else if (const double answeredGap = AnsweredGapMs(now); answered_.size() >= kLeastAnswersToMeasure) {
        // A registry that says it was asked too often has just shown what
        // it accepts: the pace of its answers over the last seconds. Settle
        // just above that.
        wider = std::max(gap * kMeasuredWidening, answeredGap * kMeasuredMargin);
    }
    throttleGapMs_ = std::min(wider, maxGapMs_);
    lastWidened_ = now;
}

void TRegistryBudget::Pause(Time until, ReasonCode reason)
{
    pausedUntil_ = until;
    pauseReason_ = reason;
}

bool TRegistryBudget::DownPastBound(Time now) const
{
    return downSince_ && now - *downSince_ >= policy_.downBound;
}

std::optional<TRegistryBudget::Time> TRegistryBudget::DownBoundAt() const
{
    if (downSince_)
        return *downSince_ + policy_.downBound;
    if (throttlingSince_)
        return *throttlingSince_ + policy_.downBound;
    return std::nullopt;
}

bool TRegistryBudget::CalmFor(Time now, Clock::duration span) const
{
    return failuresInARow_ == 0 && !downSince_ && (!lastThrottle_ || now - *lastThrottle_ >= span);
}

RegistryState TRegistryBudget::State(Time now) const
{
    if (downSince_)
        return RegistryState::Down;
    if (failuresInARow_ > 0 || Stalled(now))
        return RegistryState::Failing;
    if (GapMs(now) > limits_.minGapMs + kCloseEnoughMs || heldUntil_ > now || pausedUntil_ > now)
        return RegistryState::Throttled;
    return RegistryState::Healthy;
}

void TRegistryBudget::Fill(TRegistryReport &report, Time now) const
{
    report.state = State(now);
    report.answers = answers_;
    report.throttled = throttled_;
    report.failures = failures_;
    report.undecided = undecided_;
    report.gapMs = GapMs(now);
    report.baseGapMs = limits_.minGapMs;
    if (downSince_)
        report.nextProbeIn
            = std::chrono::duration_cast<milliseconds>(std::max(Clock::duration::zero(), nextProbe_ - now));
}
