#include "checkers/WhoisAnswer.h"

#include "checkers/RecordFacts.h"
#include "checkers/TextTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Sources: the throttled answers kept with the tests (whois-throttled/) and
// the registries' own documents; only texts seen from the server itself or
// attributed to it verbatim are listed.
const std::map<std::string, std::vector<std::string>, std::less<>> &ThrottleTable()
{
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = {
        {"com", {"whois database is currently down", "exceeded your quota of queries"}},
        {"net", {"whois database is currently down", "exceeded your quota of queries"}},
        {"org", {"limit exceeded"}},
        {"info", {"limit exceeded"}},
        {"mobi", {"limit exceeded"}},
        {"eu", {"still in grace period", "excessive querying"}},
        {"it", {"service temporarily unavailable"}},
        {"cn", {"queried interval is too short"}},
        {"hk", {"please maintain at least"}},
        {"me", {"rate limit exceeded"}},
        {"uk", {"whois query quota", "exceeded its quota"}},
        {"nz", {"440 request denied"}},
        {"fr", {"too many requests"}},
        {"ch", {"requests of this client are not permitted", "you have exceeded this limit"}},
        {"be", {"excessive querying", "maximum queries per hour", "ip address blocked"}},
        {"ru", {"excessive querying", "exceeded allowed connection rate", "you are not allowed to connect"}},
    };
    return table;
}

// The wait a throttled answer names: "replenished in 50 seconds", "wait
// 7777777 seconds", "at least 10-second".
std::optional<std::chrono::seconds> NamedWait(const std::string &lowered)
{
    for (size_t at = lowered.find("second"); at != std::string::npos; at = lowered.find("second", at + 1)) {
        size_t end = at;
        while (end > 0 && (lowered[end - 1] == ' ' || lowered[end - 1] == '-'))
            --end;
        size_t start = end;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(lowered[start - 1])) || lowered[start - 1] == '.'))
            --start;
        if (start == end)
            continue;
        const double seconds = std::strtod(lowered.c_str() + start, nullptr);
        if (seconds >= 0 && seconds < 1e9)
            return std::chrono::seconds(static_cast<long long>(std::ceil(seconds)));
    }
    return std::nullopt;
}

size_t NonBlankLines(std::string_view answer)
{
    const std::vector<std::string> lines = SplitTextLines(answer);
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [](const std::string &line) { return !IsBlank(line); }));
}

} // namespace

const std::vector<std::string> &DefaultThrottlePhrases(std::string_view ext)
{
    static const std::vector<std::string> none;
    const auto found = ThrottleTable().find(AsciiLower(ext));
    return found == ThrottleTable().end() ? none : found->second;
}

Outcome ClassifyWhoisAnswer(std::string_view answer, std::string_view domainName, std::string_view freePhrase,
    const std::vector<std::string> &throttlePhrases)
{
    if (IsBlank(answer))
        return Outcome::Passing("空的应答");
    const std::string lowered = AsciiLower(answer);
    for (const std::string &phrase : throttlePhrases) {
        if (!phrase.empty() && lowered.find(AsciiLower(phrase)) != std::string::npos)
            return Outcome::Throttled(kThrottledReason, NamedWait(lowered));
    }
    if (!freePhrase.empty() && answer.find(freePhrase) != std::string_view::npos)
        return Outcome::Free();
    if (!domainName.empty() && lowered.find(AsciiLower(domainName)) != std::string::npos) {
        // A record is several lines; one that ends after its first line was
        // cut off, or is a refusal that happens to repeat the name.
        if (NonBlankLines(answer) < 2)
            return Outcome::Passing(kCutAnswerReason);
        const TRecordFacts facts = WhoisRecordFacts(answer);
        return Outcome::Taken(facts.expiryDate, facts.ending);
    }
    return Outcome::Unknown(kUnreadableReason);
}
