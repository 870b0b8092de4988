/*
 * Puts a registry's query budget, and the scheduler that hands out names, through throttles,
 * failures, quotas and a stop, then checks the pace, the state and what becomes of the names. The
 * budget cases pass the time in themselves, so a whole day goes by without a sleep. A query there
 * is MayStart, Started, then Ended with the same probe flag as Started. The longer scheduler cases
 * run on the steady clock with policies cut down to milliseconds: they take jobs from Next until
 * it returns nothing, give each outcome to Finish, and call Reported only when Finish returned
 * true.
 */
#include "engine/RegistryBudget.h"
#include "engine/CandidateSource.h"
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

// Passed to MayStart as the share of the workers. No case here has more than three queries open at
// once, so with this share some other rule is what makes a query wait.
constexpr int kAnyShare = 100;

// A budget on a made-up clock that starts at an arbitrary point.
struct Registry {
    TRegistryBudget budget;
    Time now = Time() + 1000h;

    explicit Registry(TServerLimits limits = {}, THealthPolicy policy = {}) : budget(limits, policy) { }

    // Starts a query at once and ends it as given.
    void Query(Ending ending, std::optional<std::chrono::seconds> wait = {})
    {
        // MayStart is not asked, so the query goes out even where the budget would have said to
        // wait. It starts and ends at the same instant; time passes only when a case moves the
        // clock.
        budget.Started(now, false);
        budget.Ended(now, ending, false, wait);
    }
    double Gap() const { return budget.GapMs(now); }
};

// Every start at the pace the registry asks for is throttled again.
void ThrottleAtEveryStart(Registry &registry)
{
    // The first steps are 100 ms, as the gap starts at 20 ms; once the gap is longer, each step is
    // the gap itself. The clock moves after the last throttle too, so on return it stands one full
    // gap past it, which the cases on calm time count on.
    for (int i = 0; i < 60; ++i) {
        registry.Query(Ending::Throttled);
        registry.now += std::chrono::milliseconds(static_cast<int64_t>(std::max(100.0, registry.Gap())));
    }
}

struct PaceCase {
    const char *what;
    std::function<void(Registry &)> steps;
    // Both bounds are inclusive, so equal ones ask for an exact gap.
    double leastGapMs;
    double mostGapMs;
    RegistryState state;
};

} // namespace

TEST(RegistryBudget, PaceFollowsThrottlesAndNotFailures)
{
    const std::vector<PaceCase> cases = {
        {"a first throttle widens the gap from nothing to 20 ms", [](Registry &r) { r.Query(Ending::Throttled); }, 20,
            20, RegistryState::Throttled},
        {"a burst of throttles within one gap counts once",
            [](Registry &r) {
                // The clock stands still here, so all ten fall within the 20 ms gap that the first
                // one set.
                for (int i = 0; i < 10; ++i)
                    r.Query(Ending::Throttled);
            },
            20, 20, RegistryState::Throttled},
        {"with the last seconds' answers known, the gap settles at their pace",
            [](Registry &r) {
                // The answers come at 0 to 1900 ms and the throttle at 2000 ms. Without answers to
                // go by, the same single throttle would give 20 ms.
                for (int i = 0; i < 20; ++i) { // 20 answers over two seconds: 100 ms apart
                    r.Query(Ending::Answered);
                    r.now += 100ms;
                }
                r.Query(Ending::Throttled);
            },
            100, 105, RegistryState::Throttled},
        {"an unreadable answer slows the registry like a throttle", [](Registry &r) { r.Query(Ending::Unreadable); },
            20, 20, RegistryState::Failing},
        {"failures leave the gap alone",
            [](Registry &r) {
                // Ten failures are not enough for Down here, because no time passes between the
                // first and the last.
                for (int i = 0; i < 10; ++i)
                    r.Query(Ending::Failed);
            },
            0, 0, RegistryState::Failing},
        {"throttled at every start, the gap grows to its most, a minute", [](Registry &r) { ThrottleAtEveryStart(r); },
            60000, 60000, RegistryState::Throttled},
        {"a slow registry keeps its gap for two calm gaps",
            [](Registry &r) {
                ThrottleAtEveryStart(r); // ends a gap after the last throttle
                r.Query(Ending::Answered);
                // One gap of 60 s has already passed since the last throttle, so this makes 119 s,
                // a second short of the two calm gaps.
                r.now += 59s;
            },
            60000, 60000, RegistryState::Throttled},
        {"then returns from a minute to its base within twenty calm seconds",
            [](Registry &r) {
                ThrottleAtEveryStart(r);
                r.Query(Ending::Answered);
                // Now 120 s have passed since the last throttle, exactly two gaps, and from here
                // the gap may shrink.
                r.now += 60s;
                for (int i = 0; i < 20; ++i) {
                    r.Query(Ending::Answered);
                    r.now += 1s;
                }
            },
            0, 0, RegistryState::Healthy},
        {"a fast one returns within a few calm seconds",
            [](Registry &r) {
                // The last throttle comes at 400 ms and the check at 13.5 s, so the registry has
                // been calm for 13.1 s.
                for (int i = 0; i < 5; ++i) {
                    r.Query(Ending::Throttled);
                    r.now += 100ms;
                }
                r.now += 3s + 10s;
            },
            0, 0, RegistryState::Healthy},
        {"its own least gap is the floor",
            [](Registry &r) {
                // The three limits are the queries open at once, the least gap in milliseconds and
                // the queries a day. The new budget replaces the one the case was given; after 30
                // calm seconds the state is healthy again, yet the gap stays at 500 ms.
                r.budget = TRegistryBudget({1 << 30, 500, 0});
                r.Query(Ending::Throttled);
                r.now += 30s;
            },
            500, 500, RegistryState::Healthy},
    };
    // Each case gets a registry of its own, so no throttle or failure carries over to the next.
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
    // A millisecond before the wait is over the answer is still Wait, with the exact end in until.
    // At that very instant a query may start, so the end itself no longer belongs to the wait.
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
    // This fourth query is left open while MayStart is asked, and ends only 5 s after the three
    // refusals. That stretch without an answer is what turns Failing into Down.
    registry.budget.Started(registry.now, false);
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Wait)
        << "one query at a time while failing";
    registry.now += 5s;
    registry.budget.Ended(registry.now, Ending::Failed, false);
    EXPECT_EQ(registry.budget.State(registry.now), RegistryState::Down);

    std::vector<std::chrono::seconds> intervals;
    // Seven rounds show the cap twice: after 240 s doubling would give 480 s, and the interval
    // stays at 300 s.
    for (int probe = 0; probe < 7; ++probe) {
        const TRegistryBudget::Decision waiting = registry.budget.MayStart(registry.now, kAnyShare);
        ASSERT_EQ(waiting.gate, Gate::Wait);
        // The clock stands at the end of the last failed query here, so the 10 s a probe takes are
        // not part of the interval.
        intervals.push_back(std::chrono::duration_cast<std::chrono::seconds>(waiting.until - registry.now));
        registry.now = waiting.until;
        ASSERT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Probe);
        // The probe flag has to be given to Started and again to Ended.
        registry.budget.Started(registry.now, true);
        EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Wait) << "one probe at a time";
        registry.now += 10s; // a probe that times out
        registry.budget.Ended(registry.now, Ending::Failed, true);
    }
    EXPECT_EQ(intervals, (std::vector<std::chrono::seconds>{15s, 30s, 60s, 120s, 240s, 300s, 300s}))
        << "15 s, then doubling from the probe's end up to five minutes";
    // The waits add up to 1065 s and the seven probes to 70 s, so the registry has been down for
    // 1135 s.
    EXPECT_TRUE(registry.budget.DownPastBound(registry.now));
    EXPECT_EQ(registry.Gap(), 0) << "being down is no reason to throttle";

    // An answer to the next probe: healthy again, at full pace.
    registry.now = *registry.budget.DownBoundAt() + 1h;
    // A probe is still offered an hour after the bound, so passing the bound does not end the
    // probing.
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
    // All three start at the same instant, which is allowed because this registry has no least gap
    // and was never throttled.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Start);
        registry.budget.Started(registry.now, false);
    }
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Wait) << "its own limit";
    EXPECT_EQ(registry.budget.MayStart(registry.now, 2).gate, Gate::Wait) << "its share of the workers";

    Registry silent;
    silent.budget.Started(silent.now, false);
    silent.now += 1s;
    // A single query open for one second does not yet count as a stall, so a second one may join
    // it.
    EXPECT_EQ(silent.budget.MayStart(silent.now, kAnyShare).gate, Gate::Start);
    silent.budget.Started(silent.now, false);
    silent.now += 1s;
    // The stall is counted from the first query, open for 2 s by now. The second is only 1 s old,
    // so starting another query does not begin the count anew.
    EXPECT_EQ(silent.budget.MayStart(silent.now, kAnyShare).gate, Gate::Wait)
        << "two seconds without anything back: no more queries beside the open ones";
    EXPECT_EQ(silent.budget.State(silent.now), RegistryState::Failing);
}

TEST(RegistryBudget, AQuotaPausesTheRegistryUntilItsOldestQueryIsADayOld)
{
    // Two queries a day, with no gap and in effect no limit on parallel ones, so only the quota
    // can stop the third.
    Registry registry(TServerLimits{1 << 30, 0, 2});
    const Time first = registry.now;
    registry.Query(Ending::Answered);
    registry.now += 1h;
    registry.Query(Ending::Answered);
    const TRegistryBudget::Decision used = registry.budget.MayStart(registry.now, kAnyShare);
    EXPECT_EQ(used.gate, Gate::Paused);
    EXPECT_EQ(used.reason, ReasonCode::Quota);
    EXPECT_EQ(used.until, first + 24h);
    // The first query is exactly a day old and drops out of the count. The second, an hour
    // younger, still counts, which leaves room for one.
    registry.now = first + 24h;
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Start);
}

namespace {

// A scheduler over a word list under one extension.
struct SchedulerRun {
    // Declared before the scheduler built on it, so it is destroyed after it.
    TCandidateSource source;
    std::unique_ptr<TScheduler> scheduler;

    SchedulerRun(std::vector<std::string> labels, std::vector<std::string> extensions, TRetryPolicy policy)
    {
        RunConfig config;
        config.mode = RunMode::WordList;
        config.wordList = std::move(labels);
        // Copied and not moved, because the scheduler is given the same list below.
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
    // Had the end of the wait wrapped into the past, no registry would be listed as paused here.
    EXPECT_EQ(run.scheduler->Paused().size(), 1u);
    EXPECT_EQ(run.scheduler->Registries().at(0).state, RegistryState::Throttled);
}

TEST(Scheduler, AStopOnANamesLastTryFilesNothing)
{
    TRetryPolicy policy;
    // With a single try allowed, the first job is also the name's last try, and without the stop a
    // refusal would use it up.
    policy.maxTries = 1;
    SchedulerRun run({"a"}, {"org"}, policy);
    std::optional<TJob> job = run.scheduler->Next();
    ASSERT_TRUE(job);
    run.scheduler->Stop();
    // False means there is nothing to report, so Reported is not called for this job.
    EXPECT_FALSE(run.scheduler->Finish(*job, Outcome::Unreachable(ReasonCode::Refused)));
    const TSchedulerSnapshot left = run.scheduler->Snapshot();
    ASSERT_EQ(left.undecided.size(), 1u);
    EXPECT_EQ(left.undecided[0].tries, 0) << "the cut try does not count";
    // The snapshot lists the name as undecided, but this figure counts only names filed as such,
    // and none was.
    EXPECT_EQ(run.scheduler->Registries().at(0).undecided, 0);
}

TEST(Scheduler, ADownRegistrysNamesWaitWithoutLosingTriesThenAreFiledUndecidedOnceNothingElseIsLeft)
{
    TRetryPolicy policy;
    policy.maxTries = 3;
    policy.baseDelayMs = 0;
    // Two failures are enough for Down, and with no silence asked for, the moment between them
    // does not matter.
    policy.health.failuresToDown = 2;
    policy.health.leastSilenceToDown = 0ms;
    // A first probe after 20 ms leaves time for some probes to fail before the 300 ms bound gives
    // the names up.
    policy.health.firstProbe = 20ms;
    policy.health.downBound = 300ms;
    SchedulerRun run({"a", "b", "c"}, {"org", "net"}, policy);

    std::map<std::string, std::vector<int>> filed; // name -> tries when filed undecided
    int taken = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::optional<TJob> job = run.scheduler->Next()) {
        // Ends the case when jobs keep coming for ten seconds, as they would if the names of the
        // down registry were handed out for ever.
        ASSERT_LT(std::chrono::steady_clock::now() - start, 10s);
        // A settled job already carries its outcome, which is passed back as it is. Only the
        // others stand for a query: org refuses each one, net answers that the name is taken.
        const Outcome outcome = job->settled ? *job->settled
            : job->ext == "org"              ? Outcome::Unreachable(ReasonCode::Refused)
                                             : Outcome::Taken();
        // False means that the outcome is not the name's last word, as with a refusal that leaves
        // it waiting, so nothing is filed.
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
    // The names under org end with one try between them: one name has 1, the other two have 0.
    for (const auto &[name, times] : filed) {
        EXPECT_EQ(times.size(), 1u) << name;
        tries += times.at(0);
    }
    EXPECT_EQ(filed.size(), 3u);
    EXPECT_EQ(tries, 1);
    const TRegistryReports reports = run.scheduler->Registries();
    // The reports come in the order of the extensions, so 0 is org and 1 is net.
    EXPECT_EQ(reports.at(0).state, RegistryState::Down);
    EXPECT_EQ(reports.at(0).undecided, 3);
    EXPECT_EQ(reports.at(1).answers, 3);
    // Once the filed names have been passed to Reported, none is left over for a later run.
    EXPECT_TRUE(run.scheduler->Snapshot().undecided.empty());
}

TEST(RegistryBudget, ARefusalAfterThrottlingIsAPenaltyAndThePaceComesBackSlowlyToWhatItTolerated)
{
    Registry registry;
    // Five answers in a blink (a burst of a second's worth), then a throttle
    // and a refusal: its penalty box.
    for (int i = 0; i < 5; ++i) {
        registry.Query(Ending::Answered);
        registry.now += 10ms;
    }
    registry.Query(Ending::Throttled);
    // One failure right after a throttle is enough, while three refusals without a throttle before
    // them leave a registry at Failing.
    registry.Query(Ending::Failed);
    EXPECT_EQ(registry.budget.State(registry.now), RegistryState::Down) << "down at once";

    std::vector<std::chrono::milliseconds> intervals;
    for (int probe = 0; probe < 3; ++probe) {
        const TRegistryBudget::Decision waiting = registry.budget.MayStart(registry.now, kAnyShare);
        ASSERT_EQ(waiting.gate, Gate::Wait);
        // Each interval is a quarter longer than the one before: 1000, 1250, then 1562.5 ms, which
        // the cast cuts to 1562. These probes end the instant they start, so no probe time comes
        // in between.
        intervals.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(waiting.until - registry.now));
        registry.now = waiting.until;
        ASSERT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Probe);
        registry.budget.Started(registry.now, true);
        registry.budget.Ended(registry.now, Ending::Failed, true);
    }
    EXPECT_EQ(intervals, (std::vector<std::chrono::milliseconds>{1000ms, 1250ms, 1562ms}))
        << "a penalty box is probed every second or so";

    // Out of the box: at the pace of its answers before, five a second,
    // then a fifth of that more every second.
    registry.budget.Started(registry.now, true);
    registry.budget.Ended(registry.now, Ending::Answered, true);
    // Five answers within a second count as five a second, and 1000 / 5 gives 200 ms.
    EXPECT_NEAR(registry.Gap(), 200, 1);
    registry.now += 1s;
    // One second adds a fifth of five, so the pace is six a second. No query is needed for that,
    // only time.
    EXPECT_NEAR(registry.Gap(), 1000.0 / 6, 1);

    // Throttled at ten a second: a fifth slower at once, and no faster than
    // just below ten a second for the next ten minutes.
    registry.now += 4s;
    // Five seconds after the recovery the pace is 5 + 5 = 10 a second.
    ASSERT_NEAR(registry.Gap(), 100, 1);
    registry.Query(Ending::Throttled);
    // A fifth off ten a second leaves eight, and 1000 / 8 is 125 ms.
    EXPECT_NEAR(registry.Gap(), 125, 1);
    registry.now += 9min;
    // Nine minutes would be ample to rise further, but the pace stops at about 9.7 a second, below
    // the one that was throttled.
    EXPECT_NEAR(registry.Gap(), 103, 1);
    EXPECT_EQ(registry.budget.State(registry.now), RegistryState::Throttled);
    registry.now += 2min;
    EXPECT_LT(registry.Gap(), 1) << "then it rises past it";
}

TEST(RegistryBudget, ARegistryThatOnlyThrottlesForTheDownBoundIsHeldAndProbedOneAtATime)
{
    THealthPolicy policy;
    policy.downBound = 60s;
    Registry registry({}, policy);
    const Time first = registry.now;
    // Throttles come at 0, 5, and so on up to 55 s, and the loop ends at 60 s, exactly the bound.
    // Up to then the registry is slowed but not held.
    while (registry.now - first < 60s) {
        EXPECT_FALSE(registry.budget.Held(registry.now));
        registry.Query(Ending::Throttled);
        registry.now += 5s;
    }
    ASSERT_TRUE(registry.budget.HeldPastBound(registry.now));
    const TRegistryBudget::Decision probe = registry.budget.MayStart(registry.now, kAnyShare);
    // A held registry gives Probe where a merely throttled one gives Start, so the query must be
    // started and ended with the probe flag.
    ASSERT_EQ(probe.gate, Gate::Probe);
    registry.budget.Started(registry.now, true);
    EXPECT_EQ(registry.budget.MayStart(registry.now, kAnyShare).gate, Gate::Wait) << "one probe at a time";
    registry.budget.Ended(registry.now, Ending::Answered, true);
    EXPECT_FALSE(registry.budget.Held(registry.now)) << "an answer gives it its names back";
}

TEST(Scheduler, AHeldRegistrysNamesAreFiledWithWhatItsLastTriesSaw)
{
    struct Case {
        // Refusals and time-outs are both filed as Down, since nothing came back. An unreadable
        // answer or a throttle keeps its own reason, which says more than that the registry was
        // down.
        const char *what;
        Outcome outcome;
        ReasonCode filed;
    };
    const Case cases[] = {
        {"refused connections", Outcome::Unreachable(ReasonCode::Refused), ReasonCode::Down},
        {"time-outs", Outcome::Unreachable(ReasonCode::Timeout), ReasonCode::Down},
        {"unreadable answers", Outcome::Unreadable(ReasonCode::Unreadable), ReasonCode::Unreadable},
        {"another name's record", Outcome::Unreadable(ReasonCode::OtherName), ReasonCode::OtherName},
        {"a redirect loop", Outcome::Unreadable(ReasonCode::Redirects), ReasonCode::Redirects},
        {"throttles and nothing else", Outcome::Throttled(ReasonCode::Throttled, {}), ReasonCode::Throttled},
    };
    for (const Case &c : cases) {
        TRetryPolicy policy;
        policy.maxTries = 20; // the bound ends it, not the tries
        policy.baseDelayMs = 5;
        // By default the gap can grow to a minute, and the case with nothing but throttles would
        // then run into the ten-second guard below.
        policy.maxGapMs = 50;
        policy.health.failuresToDown = 2;
        policy.health.leastSilenceToDown = 0ms;
        policy.health.firstProbe = 20ms;
        policy.health.downBound = 300ms;
        SchedulerRun run({"a", "b", "c"}, {"org"}, policy);
        std::map<std::string, ReasonCode> filed;
        const auto start = std::chrono::steady_clock::now();
        while (std::optional<TJob> job = run.scheduler->Next()) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, 10s) << c.what;
            // Every query gets the outcome of the case; the reason a name is filed with can differ
            // from it once the scheduler settles the job itself.
            const Outcome outcome = job->settled ? *job->settled : c.outcome;
            if (!run.scheduler->Finish(*job, outcome))
                continue;
            run.scheduler->Reported(*job);
            filed[job->label] = outcome.reasonCode;
        }
        EXPECT_EQ(filed, (std::map<std::string, ReasonCode>{{"a", c.filed}, {"b", c.filed}, {"c", c.filed}})) << c.what;
    }
}
