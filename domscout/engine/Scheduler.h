#pragma once

#include "checkers/DecidedBy.h"
#include "checkers/Outcome.h"
#include "checkers/WhoisServer.h"
#include "engine/RegistryBudget.h"
#include "engine/RegistryReport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TCandidateSource;
class TZoneSet;

// Where a job stands: at its registry, or at the web report that confirms
// a port-43 free (com, net), which is a route with a health of its own.
enum class JobStage : uint8_t { Registry, WebReport };

// One name under one extension, as the workers take it.
struct TJob {
    std::string label;
    std::string ext;
    int32_t tries = 0; // tries made so far
    // Set when the job is decided without asking: its registry is paused
    // (its daily quota is used up, it asked for a long wait, or it stayed
    // down), or the zone file has its name (then `settledBy` names that
    // method).
    std::optional<Outcome> settled;
    DecidedBy settledBy = DecidedBy::None;
    uint64_t id = 0;    // given when handed out
    bool probe = false; // it probes a registry that is down
    JobStage stage = JobStage::Registry;
};

// The run's work not yet decided, as a checkpoint keeps it.
struct TSchedulerSnapshot {
    int64_t sourcePosition = 0;
    int64_t drawnCount = 0;               // labels the random mode has drawn so far
    std::vector<std::string> drawnLabels; // those labels, or only the latest of them (see Snapshot)
    std::vector<TJob> undecided;          // queued, backing off, in flight or not yet reported
};

// When an undecided name is asked again, and how long a registry may be down.
struct TRetryPolicy {
    int maxTries = 3;
    int baseDelayMs = 2000; // doubled at every further try, with jitter
    int maxGapMs = 60000;   // the most a throttled registry's gap grows to
    THealthPolicy health;
};

// Hands the workers their jobs: the candidate labels under every chosen
// extension, interleaved over the registries so that no worker waits on one
// registry while another could be asked. Each registry (extension, or an
// RDAP service several share) has a budget and a health (TRegistryBudget):
// at most so many queries at once, a gap between starts that widens while
// it throttles, and a registry that keeps failing is down: its names wait,
// without losing tries, while one probe goes out now and then; past the
// bound, once nothing else is left, they are handed out undecided. No
// registry holds more than its share of the workers. An undecided name that
// may pass goes back in with back-off and jitter (or after the wait the
// server named) until the tries run out; once the registry answers calmly
// again, its backing-off names are queued at once. A registry with a daily
// quota is asked no more once the quota is used, and one that asks for a
// wait longer than a run should sit through is paused for that long: the
// names left for it are handed out settled as Unknown, with the reason.
// Names a fresh zone file holds are handed out settled as Taken, ahead of
// every budget. Thread-safe.
class TScheduler {
public:
    using Clock = std::chrono::steady_clock;

    // `services` names, for extensions that share one server (an RDAP
    // service answering for several), that server: they share one budget.
    // Other extensions are budgets of their own.
    TScheduler(TCandidateSource &source, std::vector<std::string> extensions,
        std::map<std::string, TServerLimits> limits, TRetryPolicy retry,
        const std::map<std::string, std::string> &services = {});

    // How many workers take jobs: no registry gets more than its share.
    void SetWorkers(int workers);
    // The web report (its host) that confirms port-43 frees: a registry of
    // its own, with its budget and health, that jobs move on to.
    void SetWebReport(const std::string &host);
    // Jobs to do besides the source's (names asked again).
    void Seed(std::vector<TJob> jobs);
    // Full names ("label.ext") filed already by the run this one goes on
    // with: neither the source's nor seeded jobs for them are handed out.
    void SetFiled(std::unordered_set<std::string> names);
    // Names of the source found in these zone files are handed out settled
    // as Taken, ahead of every registry's budget.
    void SetZones(std::shared_ptr<const TZoneSet> zones);
    // The next job that may start now; waits while none may. Nothing once
    // the run has no more work or Stop was called.
    std::optional<TJob> Next();
    // What Next would give, without waiting: a job, or when to ask again
    // (no time: once another job has ended), or that the run has no more
    // work (or was stopped).
    struct Offer {
        std::optional<TJob> job;
        std::optional<Clock::time_point> askAgainAt;
        bool finished = false;
    };
    Offer TryNext();
    // A job ended with `outcome`. True when the outcome is final (to be
    // filed, `job.tries` counting this try); false when the job went back
    // into the queue to be tried again. After a stop an undecided outcome
    // is never final: the name stays for a later run.
    bool Finish(TJob &job, const Outcome &outcome);
    // The job's registry called the name free, and the web report is to
    // confirm it: the job goes on to the web report's queue.
    void ToWebReport(TJob &job, const Outcome &registryAnswer);
    // A job ended without an outcome (the run was stopped meanwhile): it
    // stays undecided.
    void Abandon(const TJob &job);
    // A final job's record has been handed to the result store: only now
    // does it leave the undecided work, so that a checkpoint never misses a
    // name that is neither filed nor kept.
    void Reported(const TJob &job);
    // Everything not yet decided and where the source stands, consistent
    // with each other; of the random mode's drawn labels those from
    // `drawnFrom` on (a checkpoint keeps the earlier ones already).
    TSchedulerSnapshot Snapshot(size_t drawnFrom = 0) const;
    // Wakes every waiting worker; Next gives nothing from now on.
    void Stop();

    // Every registry's figures now, in the run's order.
    TRegistryReports Registries() const;
    // The extensions (or shared servers) paused now, with why.
    std::map<std::string, std::string> Paused() const;
    // The registry (budget) the extension's names go to: the extension, or
    // the shared service.
    std::string RegistryOf(const std::string &ext) const;
    // How often the extension's registry has come back from being down.
    uint64_t Recoveries(const std::string &ext) const;

private:
    struct Lane {
        std::deque<TJob> pending;
        struct Retry {
            TJob job;
            bool serverNamedWait = false; // never let go early
        };
        std::multimap<Clock::time_point, Retry> retries; // by when they are due
        TRegistryBudget budget;
        // What its last try that decided nothing saw: the reason its held
        // names are filed with.
        struct Trouble {
            ReasonCode reason = ReasonCode::None;
            std::string detail;
            Outcome::Undecided kind = Outcome::Undecided::Final;
        } lastTrouble;
        bool HasWork() const { return !pending.empty() || !retries.empty() || budget.InFlight() > 0; }
    };
    std::optional<TJob> NextLocked(std::unique_lock<std::mutex> &guard);
    Offer OfferLocked();
    Lane &LaneOf(const TJob &job);
    // Hands out `job` from `lane` (popped already).
    TJob HandOut(TJob job);
    // Why the names of a held registry are filed undecided: what its last
    // tries saw (a connection that failed: down).
    static Outcome HeldOutcome(const Lane &lane, Clock::time_point now);
    // Names backing off go back in once the registry answers calmly again.
    void ReleaseRetries(Lane &lane, Clock::time_point now, bool probe);

    void Refill();
    bool AllDone() const;
    int FairShare() const;

    TCandidateSource &source_;
    std::vector<std::string> extensions_;
    std::map<std::string, std::string> laneOf_; // extension -> its lane
    std::string webLane_;                       // empty: no web report
    std::vector<std::string> order_;            // the lanes, in turn
    TRetryPolicy retry_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::string, Lane> lanes_;
    size_t rotation_ = 0;
    int inFlight_ = 0;
    int workers_ = 1 << 20;
    bool sourceDone_ = false;
    std::shared_ptr<const TZoneSet> zones_;
    std::deque<TJob> zoned_; // decided by a zone file, not yet handed out
    bool stopped_ = false;
    std::unordered_set<std::string> filed_;
    std::unordered_map<uint64_t, TJob> outstanding_; // handed out, not yet reported or requeued
    uint64_t nextId_ = 1;
    std::mt19937 jitter_{std::random_device{}()};
};
