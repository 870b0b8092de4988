#include "engine/CandidateSource.h"
#include "engine/RegistryBudget.h"
#include "engine/RunConfig.h"
#include "engine/Scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Time = TRegistryBudget::Time;
using Gate = TRegistryBudget::Gate;
using Ending = TRegistryBudget::Ending;

constexpr int kAnyShare = 100;

// A budget on a made-up clock that starts at an arbitrary point.
struct Registry {
    TRegistryBudget budget;
    Time now = Time() + 1000h;

    explicit Registry(TServerLimits limits = {}, THealthPolicy policy = {}) : budget(limits, policy) { }

    // Starts a query at once and ends it as given.
    void Query(Ending ending, std::optional<std::chrono::seconds> wait = {})
    {
        budget.Started(now, false);
        budget.Ended(now, ending, false, wait);
    }
    double Gap() const { return budget.GapMs(now); }
};

// Every start at the pace the registry asks for is throttled again.
void ThrottleAtEveryStart(Registry &registry)
{
    for (int i = 0; i < 60; ++i) {
        registry.Query(Ending::Throttled);
        registry.now += std::chrono::milliseconds(static_cast<int64_t>(std::max(100.0, registry.Gap())));
    }
}

struct PaceCase {
    const char *what;
    std::function<void(Registry &)> steps;
    double leastGapMs;
    double mostGapMs;
    RegistryState state;
};

} // namespace

TEST(RegistryBudget, PaceFollowsThrottlesAndNotFailures)
{
    const std::vector<PaceCase> cases = {
        {"a first throttle widens the gap from nothing to 20 ms",
            [](Registry &r) { r.Query(Ending::Throttled); }, 20, 20, RegistryState::Throttled},
        {"a burst of throttles within one gap counts once",
            [](Registry &r) {
                for (int i = 0; i < 10; ++i)
                    r.Query(Ending::Throttled);
            },
            20, 20, RegistryState::Throttled},
        {"with the last seconds' answers known, the gap settles at their pace",
            [](Registry &r) {
                for (int i = 0; i < 20; ++i) { // 20 answers over two seconds: 100 ms apart
                    r.Query(Ending::Answered);
                    r.now += 100ms;
                }
                r.Query(Ending::Throttled);
            },
            100, 105, RegistryState::Throttled},
        {"an unreadable answer slows the registry like a throttle",
            [](Registry &r) { r.Query(Ending::Unreadable); }, 20, 20, RegistryState::Failing},
        {"failures leave the gap alone",
            [](Registry &r) {
                for (int i = 0; i < 10; ++i)
                    r.Query(Ending::Failed);
            },
            0, 0, RegistryState::Failing},
        {"throttled at every start, the gap grows to its most, a minute",
            [](Registry &r) { ThrottleAtEveryStart(r); }, 60000, 60000, RegistryState::Throttled},
        {"a slow registry keeps its gap for two calm gaps",
            [](Registry &r) {
                ThrottleAtEveryStart(r); // ends a gap after the last throttle
                r.Query(Ending::Answered);
                r.now += 59s;
            },
            60000, 60000, RegistryState::Throttled},
        {"then returns from a minute to its base within twenty calm seconds",
            [](Registry &r) {
                ThrottleAtEveryStart(r);
                r.Query(Ending::Answered);
                r.now += 60s;
                for (int i = 0; i < 20; ++i) {
                    r.Query(Ending::Answered);
                    r.now += 1s;
                }
            },
            0, 0, RegistryState::Healthy},
        {"a fast one returns within a few calm seconds",
            [](Registry &r) {
                for (int i = 0; i < 5; ++i) {
                    r.Query(Ending::Throttled);
                    r.now += 100ms;
                }
                r.now += 3s + 10s;
            },
            0, 0, RegistryState::Healthy},
        {"its own least gap is the floor",
            [](Registry &r) {
                r.budget = TRegistryBudget({1 << 30, 500, 0});
                r.Query(Ending::Throttled);
                r.now += 30s;
            },
            500, 500, RegistryState::Healthy},
    };
    for (const PaceCase &c : cases) {
        Registry registry;
        c.steps(registry);
        EXPECT_GE(registry.Gap(), c.leastGapMs) << c.what;
        EXPECT_LE(registry.Gap(), c.mostGapMs) << c.what;
        EXPECT_EQ(registry.budget.State(registry.now), c.state) << c.what;
    }
}

TEST(RegistryBudget, ANamedWaitIsHonouredToTheSecond)
{
    Registry registry;
    registry.Query(Ending::Throttled, 7s);
    const Time asked = registry.now;
    registry.now += 6999ms;
    const TRegistryBudget::Decision early = registry.budget.MayStart(registry.now, kAnyShare);
    EXPECT_EQ(early.gate, Gate::Wait);
    EXPECT_EQ(early.until, asked + 7s);
    registry.now = asked + 7s;
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Start);
}

TEST(RegistryBudget, FailuresInARowMakeItDownAndProbesComeAtGrowingIntervals)
{
    Registry registry;
    // Three refusals in a blink: failing, not yet down (it answered nothing
    // for too short a while to tell).
    for (int i = 0; i < 3; ++i)
        registry.Query(Ending::Failed);
    EXPECT_EQ(registry.budget.State(registry.now), RegistryState::Failing);
    registry.budget.Started(registry.now, false);
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Wait) << "one query at a time while failing";
    registry.now += 5s;
    registry.budget.Ended(registry.now, Ending::Failed, false);
    EXPECT_EQ(registry.budget.State(registry.now), RegistryState::Down);

    std::vector<std::chrono::seconds> intervals;
    for (int probe = 0; probe < 7; ++probe) {
        const TRegistryBudget::Decision waiting = registry.budget.MayStart(registry.now, kAnyShare);
        ASSERT_EQ(waiting.gate, Gate::Wait);
        intervals.push_back(std::chrono::duration_cast<std::chrono::seconds>(waiting.until - registry.now));
        registry.now = waiting.until;
        ASSERT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Probe);
        registry.budget.Started(registry.now, true);
        EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Wait) << "one probe at a time";
        registry.now += 10s; // a probe that times out
        registry.budget.Ended(registry.now, Ending::Failed, true);
    }
    EXPECT_EQ(intervals, (std::vector<std::chrono::seconds>{15s, 30s, 60s, 120s, 240s, 300s, 300s}))
        << "15 s, then doubling from the probe's end up to five minutes";
    EXPECT_TRUE(registry.budget.DownPastBound(registry.now));
    EXPECT_EQ(registry.Gap(), 0) << "being down is no reason to throttle";

    // An answer to the next probe: healthy again, at full pace.
    registry.now = *registry.budget.DownBoundAt() + 1h;
    ASSERT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Probe);
    registry.budget.Started(registry.now, true);
    registry.budget.Ended(registry.now, Ending::Answered, true);
    EXPECT_EQ(registry.budget.State(registry.now), RegistryState::Healthy);
    EXPECT_EQ(registry.budget.Recoveries(), 1u);
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Start);
}

TEST(RegistryBudget, ParallelQueriesStayWithinTheLimitTheShareAndAStall)
{
    Registry registry(TServerLimits{3, 0, 0});
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Start);
        registry.budget.Started(registry.now, false);
    }
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Wait) << "its own limit";
    EXPECT_EQ(registry.budget.MayStart(registry.now, 2).gate, Gate::Wait) << "its share of the workers";

    Registry silent;
    silent.budget.Started(silent.now, false);
    silent.now += 1s;
    EXPECT_EQ(silent.budget.MayStart(silent.now, kAnyShare).gate, Gate::Start);
    silent.budget.Started(silent.now, false);
    silent.now += 1s;
    EXPECT_EQ(silent.budget.MayStart(silent.now, kAnyShare).gate, Gate::Wait)
        << "two seconds without anything back: no more queries beside the open ones";
    EXPECT_EQ(silent.budget.State(silent.now), RegistryState::Failing);
}

TEST(RegistryBudget, AQuotaPausesTheRegistryUntilItsOldestQueryIsADayOld)
{
    Registry registry(TServerLimits{1 << 30, 0, 2});
    const Time first = registry.now;
    registry.Query(Ending::Answered);
    registry.now += 1h;
    registry.Query(Ending::Answered);
    const TRegistryBudget::Decision used = registry.budget.MayStart(registry.now, kAnyShare);
    EXPECT_EQ(used.gate, Gate::Paused);
    EXPECT_EQ(used.reason, ReasonCode::Quota);
    EXPECT_EQ(used.until, first + 24h);
    registry.now = first + 24h;
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Start);
}

namespace {

// A scheduler over a word list under one extension.
struct SchedulerRun {
    TCandidateSource source;
    std::unique_ptr<TScheduler> scheduler;

    SchedulerRun(std::vector<std::string> labels, std::vector<std::string> extensions, TRetryPolicy policy)
    {
        RunConfig config;
        config.mode = RunMode::WordList;
        config.wordList = std::move(labels);
        config.extensions = extensions;
        source.Reset(config);
        scheduler = std::make_unique<TScheduler>(source, extensions, std::map<std::string, TServerLimits>{}, policy);
    }
};

} // namespace

TEST(Scheduler, AServersWaitTooLongForAnyClockPausesTheRegistryForADay)
{
    SchedulerRun run({"a", "b"}, {"org"}, TRetryPolicy{});
    std::optional<TJob> job = run.scheduler->Next();
    ASSERT_TRUE(job);
    // 2^63 - 1 seconds wrapped to a second in the past, and the pause was lost.
    run.scheduler->Finish(*job, Outcome::Throttled(ReasonCode::Throttled, std::chrono::seconds(INT64_MAX)));
    EXPECT_EQ(run.scheduler->Paused().size(), 1u);
    EXPECT_EQ(run.scheduler->Registries().at(0).state, RegistryState::Throttled);
}

TEST(Scheduler, AStopOnANamesLastTryFilesNothing)
{
    TRetryPolicy policy;
    policy.maxTries = 1;
    SchedulerRun run({"a"}, {"org"}, policy);
    std::optional<TJob> job = run.scheduler->Next();
    ASSERT_TRUE(job);
    run.scheduler->Stop();
    EXPECT_FALSE(run.scheduler->Finish(*job, Outcome::Unreachable(ReasonCode::Refused)));
    const TSchedulerSnapshot left = run.scheduler->Snapshot();
    ASSERT_EQ(left.undecided.size(), 1u);
    EXPECT_EQ(left.undecided[0].tries, 0) << "the cut try does not count";
    EXPECT_EQ(run.scheduler->Registries().at(0).undecided, 0);
}

TEST(Scheduler, ADownRegistrysNamesWaitWithoutLosingTriesThenAreFiledUndecidedOnceNothingElseIsLeft)
{
    TRetryPolicy policy;
    policy.maxTries = 3;
    policy.baseDelayMs = 0;
    policy.health.failuresToDown = 2;
    policy.health.leastSilenceToDown = 0ms;
    policy.health.firstProbe = 20ms;
    policy.health.downBound = 300ms;
    SchedulerRun run({"a", "b", "c"}, {"org", "net"}, policy);

    std::map<std::string, std::vector<int>> filed; // name -> tries when filed undecided
    int taken = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::optional<TJob> job = run.scheduler->Next()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, 10s);
        const Outcome outcome = job->settled ? *job->settled
            : job->ext == "org"              ? Outcome::Unreachable(ReasonCode::Refused)
                                             : Outcome::Taken();
        if (!run.scheduler->Finish(*job, outcome))
            continue;
        run.scheduler->Reported(*job);
        if (outcome.verdict == Verdict::Taken)
            ++taken;
        else
            filed[job->label + "." + job->ext].push_back(job->tries);
    }
    EXPECT_EQ(taken, 3);
    // Each once; of the refusals only the first counted as a try: the
    // second made the registry down, and from then on its names waited.
    int tries = 0;
    for (const auto &[name, times] : filed) {
        EXPECT_EQ(times.size(), 1u) << name;
        tries += times.at(0);
    }
    EXPECT_EQ(filed.size(), 3u);
    EXPECT_EQ(tries, 1);
    const TRegistryReports reports = run.scheduler->Registries();
    EXPECT_EQ(reports.at(0).state, RegistryState::Down);
    EXPECT_EQ(reports.at(0).undecided, 3);
    EXPECT_EQ(reports.at(1).answers, 3);
    EXPECT_TRUE(run.scheduler->Snapshot().undecided.empty());
}
