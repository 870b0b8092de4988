/*
 * Checks that a route to a registry tells the truth before its answers are used, by asking for one
 * name known to be registered and one random name expected to be free. EnsureOn repeats
 * ClaimLocked until the caller gets a decision or becomes the one to prove the route; the prover
 * asks both names and Settle records the outcome. The state is shared under one lock, which is not
 * held while a coroutine is suspended.
 */
#include "engine/RouteProofs.h"

#include <random>

namespace {

// A loop waiting for another's proof looks again this often; the proof
// takes two round trips to the registry.
constexpr auto kLoopWaitStep = std::chrono::milliseconds(10);

} // namespace

TRouteProofs::TRouteProofs(std::chrono::milliseconds reproveAfter) : reproveAfter_(reproveAfter)
{
}

TRouteProofs::Claim TRouteProofs::ClaimLocked(
    const std::string &route, uint64_t generation, std::optional<uint64_t> &waitedFor)
{
    Proof &proof = proofs_[route];
    // For a caller that has waited: if attempts moved from 0 to 1 and the route is still unproven,
    // it gets that failure. Without this, each waiter in turn would start a proof of its own.
    if (waitedFor && *waitedFor != proof.attempts && proof.standing == Standing::Unproven)
        return {Claim::Kind::Decided, {Standing::Unproven, proof.lastFailure}};
    // Answered before Prove can be reached, so a broken route is not proved again.
    if (proof.standing == Standing::Broken)
        return {
            Claim::Kind::Decided, {Standing::Broken, Outcome::Unknown(ReasonCode::RouteBroken, proof.problemDetail)}};
    // A proof counts only for the generation it was made in and only for reproveAfter_.
    const bool fresh = proof.generation == generation && Clock::now() - proof.provenAt < reproveAfter_;
    if (proof.standing == Standing::Proven && (fresh || proof.proving))
        return {Claim::Kind::Decided, {Standing::Proven, {}}}; // a proof being renewed still holds meanwhile
    // The attempt number is noted on the first wait only, since later rounds compare against it.
    if (proof.proving) {
        if (!waitedFor)
            waitedFor = proof.attempts;
        return {Claim::Kind::Wait, {}};
    }
    proof.proving = true;
    return {Claim::Kind::Prove, {}};
}

bool TRouteProofs::ProvenNow(const std::string &route, uint64_t generation) const
{
    std::lock_guard guard(lock_);
    const auto found = proofs_.find(route);
    if (found == proofs_.end() || found->second.standing != Standing::Proven)
        return false;
    const Proof &proof = found->second;
    // The same rule as in ClaimLocked, but without claiming a proof or creating an entry for an
    // unknown route.
    return proof.proving || (proof.generation == generation && Clock::now() - proof.provenAt < reproveAfter_);
}

// The loop and the canaries are held by reference across suspensions, so the caller must keep them
// alive until the task ends.
Task<TRouteProofs::Result> TRouteProofs::EnsureOn(TEventLoop &loop, std::string route, std::string routeText,
    const TCanaries &canaries, uint64_t generation, AskOn ask)
{
    if (canaries.off)
        co_return Result{Standing::Proven, {}};
    std::optional<uint64_t> waitedFor;
    for (;;) {
        Claim claim;
        {
            std::lock_guard guard(lock_);
            claim = ClaimLocked(route, generation, waitedFor);
        }
        if (claim.kind == Claim::Kind::Decided)
            co_return claim.result;
        if (claim.kind == Claim::Kind::Prove)
            break;
        if (co_await loop.SleepUntil(Clock::now() + kLoopWaitStep) == TEventLoop::Wake::Cancelled)
            co_return Result{Standing::Unproven, Outcome::Passing(ReasonCode::Stopped)};
    }
    const Outcome registered = co_await ask(canaries.registered);
    const std::string freeName = FreeCanaryName(canaries.freeUnder);
    std::optional<Outcome> free;
    // The free name is asked only after the registered one came back taken; any other answer
    // already settles the attempt.
    if (registered.verdict == Verdict::Taken)
        free = co_await ask(freeName);
    co_return Settle(route, routeText, canaries, freeName, generation, registered, free);
}

TRouteProofs::Result TRouteProofs::Settle(const std::string &route, const std::string &routeText,
    const TCanaries &canaries, const std::string &freeName, uint64_t generation, const Outcome &registered,
    const std::optional<Outcome> &free)
{
    std::lock_guard guard(lock_);
    Proof &proof = proofs_[route];
    // Ends the claim made in ClaimLocked. Raising attempts is what tells waiting callers that this
    // proof has finished.
    proof.proving = false;
    ++proof.attempts;
    // A registered name reported as free shows that the route's answers cannot be used, and so
    // does a random name reported as taken below.
    if (registered.verdict == Verdict::Free) {
        proof.standing = Standing::Broken;
        proof.problemDetail = routeText + ": " + canaries.registered;
        return {Standing::Broken, Outcome::Unknown(ReasonCode::RouteBroken, proof.problemDetail)};
    }
    if (free && free->verdict == Verdict::Taken) {
        proof.standing = Standing::Broken;
        proof.problemDetail = routeText + ": " + freeName;
        return {Standing::Broken, Outcome::Unknown(ReasonCode::RouteBroken, proof.problemDetail)};
    }
    if (registered.verdict == Verdict::Taken && free && free->verdict == Verdict::Free) {
        proof.standing = Standing::Proven;
        proof.provenAt = Clock::now();
        proof.generation = generation;
        return {Standing::Proven, {}};
    }
    // Nothing learnt: the route is asked again with the next name. A proof
    // that held so far keeps holding until then.
    const Outcome &failed = registered.verdict == Verdict::Unknown ? registered : *free;
    proof.lastFailure = failed;
    // The old proof time and generation stay as they were, so a stale proof is tried again by the
    // next caller.
    if (proof.standing == Standing::Proven)
        return {Standing::Proven, {}};
    return {Standing::Unproven, failed};
}

std::map<std::string, std::string> TRouteProofs::Problems() const
{
    std::lock_guard guard(lock_);
    std::map<std::string, std::string> problems;
    for (const auto &[route, proof] : proofs_) {
        if (proof.standing == Standing::Broken)
            problems[route] = ReasonText(ReasonCode::RouteBroken, proof.problemDetail);
    }
    return problems;
}

std::string FreeCanaryName(const std::string &ext)
{
    // Not the shared generator: its draws repeat whenever it is seeded alike.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device system;
    std::string label = "zq";
    // The modulus matches the 36 characters and leaves out the terminating zero. The label comes
    // to 27 characters, within the 63 that DNS allows.
    for (int i = 0; i < 24; ++i)
        label.push_back(kLetters[system() % 36]);
    label.push_back('x');
    return label + "." + ext;
}

std::string RegisteredCanaryName(const std::string &ext)
{
    // Registries whose own name is not nic.<ext>.
    static const std::map<std::string, std::string> kOwnNames = {
        {"com", "verisign.com"},
        {"net", "verisign.net"},
        {"edu", "educause.edu"},
        {"cn", "cnnic.cn"},
        {"tw", "twnic.tw"},
        {"hk", "hkirc.hk"},
        {"au", "auda.org.au"},
        {"nz", "internetnz.nz"},
        {"eu", "eurid.eu"},
    };
    const auto own = kOwnNames.find(ext);
    // Looks for an exact match: com gives verisign.com, while org is not in the table and gives
    // nic.org.
    return own == kOwnNames.end() ? "nic." + ext : own->second;
}
