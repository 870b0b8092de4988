#pragma once

#include "checkers/ReasonCode.h"
#include "checkers/WhoisServer.h"
#include "engine/RegistryReport.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// How long a registry may stay down, and how often it is probed meanwhile.
struct THealthPolicy {
    int failuresToDown = 3;                             // in a row, with no answer between
    std::chrono::milliseconds leastSilenceToDown{5000}; // since its last answer (or first start)
    std::chrono::milliseconds firstProbe{15000};        // doubled after every failed probe
    std::chrono::milliseconds longestProbe{300000};
    std::chrono::milliseconds downBound{60000};        // then its waiting names may be filed undecided
    std::chrono::milliseconds firstPenaltyProbe{1000}; // a penalty box: a quarter longer after every failed probe
    std::chrono::milliseconds stalledAfter{2000};      // a query this old with no answer since holds further starts
};

// The budget and health of one registry: the arithmetic only, with the time
// given by the caller, so that it can be tested on a made-up clock. Not
// thread-safe: the scheduler's lock guards it.
//
// Throttling and failure are kept apart. A throttle (the registry said it
// was asked too often, or answered something unreadable) widens the gap
// between two starts: to the pace of its answers over the last seconds when
// that is known, else by a quarter. Three calm seconds after the last
// throttle the gap halves every second back to the registry's own. A
// failure (refused, reset, time-out) leaves the gap alone; a few in a row,
// with no answer for a while, make the registry down: one probe at a time
// goes out at growing intervals until one is answered.
//
// Two signals join them. A refusal (or any failure) that follows a throttle
// is a penalty: the registry is down at once, probed every second or so,
// and from then on it is paced with care (additive increase, multiplicative
// decrease): it comes back at a lower pace that rises by a fifth of the
// pace it tolerated every second, a throttle cuts it by a fifth, and the
// pace just below the one that was throttled is the ceiling for ten
// minutes. A registry that has answered nothing but throttles for the down
// bound is held like a down one: one probe at a time at its gap, its names
// filed undecided.
class TRegistryBudget {
public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;

    // What a query of this registry may do now.
    enum class Gate {
        Start,  // start a query
        Probe,  // start one query that probes a down registry
        Wait,   // nothing before `until`
        Paused, // handed out undecided with `reason` (quota used, a long named wait)
    };
    struct Decision {
        Gate gate = Gate::Wait;
        Time until{};
        ReasonCode reason = ReasonCode::None;
    };

    TRegistryBudget(TServerLimits limits = {}, THealthPolicy policy = {}, int maxGapMs = 60000);

    // How a started query ended.
    enum class Ending {
        Answered,   // it decided the name
        Throttled,  // the registry said it was asked too often
        Unreadable, // an answer that proves nothing about the name
        Failed,     // no answer at all: refused, reset, timed out
        Other,      // anything else: cut by a stop, a final error
    };

    // Whether a query may start now, given that at most `fairShare` of the
    // run's workers should wait on this registry at once.
    Decision MayStart(Time now, int fairShare);
    void Started(Time now, bool probe);
    // Exactly once per start; `wait` is the wait the registry named.
    void Ended(Time now, Ending ending, bool probe, std::optional<std::chrono::seconds> wait = {});

    // A registry that asks for a wait longer than a run should sit through.
    void Pause(Time until, ReasonCode reason);

    // Why it is paused now, or None.
    ReasonCode PauseReason(Time now) const { return pausedUntil_ > now ? pauseReason_ : ReasonCode::None; }
    bool Down() const { return downSince_.has_value(); }
    // Down, or throttling and nothing else for the down bound: its names
    // wait while one probe at a time goes out.
    bool Held(Time now) const { return Down() || Smothered(now); }
    // Throttling and nothing else for the down bound.
    bool Smothered(Time now) const;
    // Held past the policy's bound: its names may be filed undecided.
    bool HeldPastBound(Time now) const { return DownPastBound(now) || Smothered(now); }
    // When a held registry reaches the policy's bound.
    std::optional<Time> DownBoundAt() const;
    // Neither throttled nor failing for at least `span`.
    bool CalmFor(Time now, Clock::duration span) const;
    // Down for longer than the policy's bound.
    bool DownPastBound(Time now) const;
    // Times the registry came back from being down: routes prove themselves again.
    uint64_t Recoveries() const { return recoveries_; }
    int InFlight() const { return inFlight_; }

    double GapMs(Time now) const;
    RegistryState State(Time now) const;
    // The report's figures (registry, server and problem left to the caller).
    void Fill(TRegistryReport &report, Time now) const;
    void CountUndecided() { ++undecided_; }

private:
    void Alive(Time now);
    void Failure(Time now, bool probe);
    void Widen(Time now, double askedGapMs);
    bool QuotaUsed(Time now);
    bool Stalled(Time now) const;
    void Penalty(Time now);
    // The pace its answers came at over the last seconds, as a gap; 0 when
    // none came.
    double AnsweredGapMs(Time now);
    double CarefulGapMs(Time now) const;

    TServerLimits limits_;
    THealthPolicy policy_;
    double maxGapMs_;
    // Pace.
    double throttleGapMs_ = 0; // the gap the last throttle set
    std::optional<Time> lastThrottle_;
    Time lastWidened_{};
    std::deque<Time> answered_;              // answers of the last seconds
    std::optional<Time> lastThrottleAnswer_; // a throttle answer itself, not an unreadable one
    std::optional<Time> throttlingSince_;    // the first throttle since the last answer
    // Since a penalty: paced with care. The gap a calm spell starts from is
    // throttleGapMs_; the ceiling holds until ceilingUntil_.
    bool careful_ = false;
    double toleratedGapMs_ = 0;
    Time ceilingUntil_{};
    double comeBackGapMs_ = 0;
    double risePerSecond_ = 0; // queries a second added every calm second
    bool penaltyProbes_ = false;
    Time lastStart_{};
    bool started_ = false;
    Time heldUntil_{}; // a wait the registry named
    // Parallel queries, and when the oldest still open started.
    int inFlight_ = 0;
    std::deque<Time> openSince_;
    Time lastEnd_{};
    // Quota and pause.
    std::deque<Time> starts_; // within the last day, with a quota only
    Time pausedUntil_{};
    ReasonCode pauseReason_ = ReasonCode::None;
    // Health.
    int failuresInARow_ = 0;
    std::optional<Time> lastAlive_; // the last time it answered anything
    std::optional<Time> firstStart_;
    std::optional<Time> downSince_;
    Time nextProbe_{};
    std::chrono::milliseconds probeInterval_{0};
    bool probing_ = false;
    uint64_t recoveries_ = 0;
    // Figures.
    int64_t answers_ = 0;
    int64_t throttled_ = 0;
    int64_t failures_ = 0;
    int64_t undecided_ = 0;
};
