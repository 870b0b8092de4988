#pragma once

#include "checkers/Outcome.h"

#include <string>

// An outcome's kind in one word, for tables of cases: "taken", "free",
// "throttled", "unreachable", "unreadable", "passing" or "final".
inline std::string KindOf(const Outcome &outcome)
{
    if (outcome.verdict == Verdict::Taken)
        return "taken";
    if (outcome.verdict == Verdict::Free)
        return "free";
    if (outcome.throttled)
        return "throttled";
    if (outcome.unreachable)
        return "unreachable";
    if (outcome.unreadable)
        return "unreadable";
    return outcome.passing ? "passing" : "final";
}
