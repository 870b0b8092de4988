#pragma once

#include "checkers/Outcome.h"
#include "util/EventLoop.h"
#include "util/Task.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The two names a route is tried on before its answers count: one surely
// registered, one surely free. `off` (whois.ini's canary=none) trusts the
// route as it is.
struct TCanaries {
    std::string registered; // a full name: "nic.org"
    // The extension the free one is drawn under, afresh for each proof
    // (FreeCanaryName): a server that learnt one could answer it right and
    // lie about the rest.
    std::string freeUnder;
    bool off = false;
};

// Whether each route of a run (an extension's RDAP service, its whois
// server, the web report, ...) has proved itself. The first worker that
// needs a route asks its canaries while the others wait; a route whose
// registered canary reads free, or whose free canary reads taken, is broken
// for the rest of the run and decides nothing. A route is proved again every
// so often on long runs and whenever its registry came back from being
// down. Thread-safe.
class TRouteProofs {
public:
    enum class Standing { Proven, Broken, Unproven };
    struct Result {
        Standing standing = Standing::Unproven;
        // Broken: why, in words. Unproven: the canary's own outcome (a
        // refusal, a throttle...), which stands for the name's this time.
        Outcome outcome;
    };

    explicit TRouteProofs(std::chrono::milliseconds reproveAfter = std::chrono::minutes(10));

    // Makes sure `route` has proved itself (asking its canaries through
    // `ask` when it must). `routeText` names it in a broken route's reason
    // ("RDAP"). `generation` changes when its registry came back: the
    // route proves itself again. Waiting for another's proof sleeps on
    // `loop`, and cancelling the loop gives up the wait.
    using AskOn = std::function<Task<Outcome>(const std::string &domainName)>;
    Task<Result> EnsureOn(TEventLoop &loop, std::string route, std::string routeText, const TCanaries &canaries,
        uint64_t generation, AskOn ask);

    // True when `route` holds without asking anything (the common case:
    // EnsureOn would answer Proven at once).
    bool ProvenNow(const std::string &route, uint64_t generation) const;

    // The broken routes with why, by route.
    std::map<std::string, std::string> Problems() const;

private:
    using Clock = std::chrono::steady_clock;
    // What a caller of EnsureOn is to do: take `result`, prove the route
    // itself, or wait for another caller's proof.
    struct Claim {
        enum class Kind { Decided, Prove, Wait } kind = Kind::Wait;
        Result result;
    };
    // `waitedFor`: the proof's attempt count when this caller began to
    // wait for another's attempt; an attempt that ended meanwhile without a
    // proof answers for this caller too, so that a silent route costs its
    // time-out once, not once per name waiting.
    Claim ClaimLocked(const std::string &route, uint64_t generation, std::optional<uint64_t> &waitedFor);
    // Records what the canaries said; the free one (`freeName`) is asked
    // only when the registered one read taken.
    Result Settle(const std::string &route, const std::string &routeText, const TCanaries &canaries,
        const std::string &freeName, uint64_t generation, const Outcome &registered,
        const std::optional<Outcome> &free);
    struct Proof {
        Standing standing = Standing::Unproven;
        bool proving = false;
        Clock::time_point provenAt{};
        uint64_t generation = 0;
        std::string problemDetail; // the route and the canary it got wrong
        uint64_t attempts = 0;     // proofs tried so far
        Outcome lastFailure;       // what the last attempt that proved nothing saw
    };

    std::chrono::milliseconds reproveAfter_;
    mutable std::mutex lock_;
    std::map<std::string, Proof> proofs_;
};

// A name under `ext` that no registry holds: a long label drawn from the
// system's random source, a new one on every call.
std::string FreeCanaryName(const std::string &ext);
// The surely registered name of `ext` when whois.ini names none: the
// registry's own site.
std::string RegisteredCanaryName(const std::string &ext);

inline constexpr char kCanaryNone[] = "none";
