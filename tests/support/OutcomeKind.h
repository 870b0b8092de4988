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
    switch (outcome.undecided) {
    case Outcome::Undecided::Throttled:
        return "throttled";
    case Outcome::Undecided::Unreachable:
        return "unreachable";
    case Outcome::Undecided::Unreadable:
        return "unreadable";
    case Outcome::Undecided::Passing:
        return "passing";
    case Outcome::Undecided::Final:
        break;
    }
    return "final";
}
