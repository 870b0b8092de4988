#pragma once

#include "checkers/DecidedBy.h"
#include "checkers/ReasonCode.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

// What a check found out about one name. A name is Free or Taken only when
// a registry said so; anything else is Unknown, with its reason.
enum class Verdict { Taken, Free, Unknown };

// The longest wait a server's word is taken for: a longer one (up to
// 2^63 seconds, which overflows any clock) counts as this long.
inline constexpr std::chrono::seconds kLongestServerWait = std::chrono::hours(24);
inline std::chrono::seconds BoundedServerWait(std::chrono::seconds wait)
{
    return std::clamp(wait, std::chrono::seconds::zero(), kLongestServerWait);
}

struct Outcome {
    Verdict verdict = Verdict::Unknown;
    // Why it is Unknown; None for a plain Taken or Free. For a Taken name
    // whose registration is ending, that state (Redemption, PendingDelete)
    // or Zone when a zone file holds it.
    ReasonCode reasonCode = ReasonCode::None;
    // What the reason's text names besides: curl's message, an HTTP status,
    // a canary name.
    std::string reasonDetail;
    // When the server said when to ask again.
    std::optional<std::chrono::seconds> retryAfter;
    // What kind of Unknown this is, which decides what the scheduler does
    // with it and what it says of the registry's health.
    enum class Undecided {
        // Asking again would give the same (no server, a name refused as
        // invalid): final at once.
        Final,
        // May pass when asked again later.
        Passing,
        // The server refused to answer because it was asked too often.
        Throttled,
        // No answer came at all: the connection was refused, reset, timed
        // out or closed without a word. Counts against the registry's health.
        Unreachable,
        // An answer came that proves nothing about the name (no free phrase,
        // the name not named, another name as its subject, an HTML page): a
        // signal like a throttle, and against the registry's health.
        Unreadable,
    };
    Undecided undecided = Undecided::Final;
    // A Taken name's expiry as the registry gave it: days since 1899-12-30;
    // 0 when not known.
    double expiryDate = 0;
    // The route asked and the server it asked (a whois server, an RDAP
    // base, the web report's host); none before a route was asked.
    DecidedBy method = DecidedBy::None;
    std::string server;

    // This outcome as the answer of `route` from `asked`.
    Outcome From(DecidedBy route, std::string asked) &&
    {
        method = route;
        server = std::move(asked);
        return std::move(*this);
    }

    // The reason in the interface language (UTF-8); empty without one.
    std::string Reason() const { return ReasonText(reasonCode, reasonDetail); }

    // Whether an Unknown is worth asking again later.
    bool MayPass() const
    {
        switch (undecided) {
        case Undecided::Final:
            return false;
        case Undecided::Passing:
        case Undecided::Throttled:
        case Undecided::Unreachable:
        case Undecided::Unreadable:
            return true;
        }
        return false;
    }

    static Outcome Taken(double expiryDate = 0, ReasonCode ending = ReasonCode::None)
    {
        Outcome outcome = Make(Verdict::Taken, ending, {}, {}, Undecided::Final);
        outcome.expiryDate = expiryDate;
        return outcome;
    }
    static Outcome Free() { return Make(Verdict::Free, ReasonCode::None, {}, {}, Undecided::Final); }
    // Undecided for good: asking again would give the same.
    static Outcome Unknown(ReasonCode why, std::string detail = {})
    {
        return Make(Verdict::Unknown, why, std::move(detail), {}, Undecided::Final);
    }
    // Undecided for now: worth asking again later.
    static Outcome Passing(ReasonCode why, std::optional<std::chrono::seconds> after = {})
    {
        return Make(Verdict::Unknown, why, {}, after, Undecided::Passing);
    }
    static Outcome Throttled(ReasonCode why, std::optional<std::chrono::seconds> after)
    {
        return Make(Verdict::Unknown, why, {}, after, Undecided::Throttled);
    }
    // No answer from the server: asked again later, and the registry's
    // health suffers.
    static Outcome Unreachable(ReasonCode why, std::string detail = {})
    {
        return Make(Verdict::Unknown, why, std::move(detail), {}, Undecided::Unreachable);
    }
    // An answer that decides nothing: asked again later, more slowly.
    static Outcome Unreadable(ReasonCode why, std::optional<std::chrono::seconds> after = {})
    {
        return Make(Verdict::Unknown, why, {}, after, Undecided::Unreadable);
    }

private:
    static Outcome Make(Verdict verdict, ReasonCode reasonCode, std::string detail,
        std::optional<std::chrono::seconds> after, Undecided undecided)
    {
        Outcome outcome;
        outcome.verdict = verdict;
        outcome.reasonCode = reasonCode;
        outcome.reasonDetail = std::move(detail);
        outcome.retryAfter = after;
        outcome.undecided = undecided;
        return outcome;
    }
};
