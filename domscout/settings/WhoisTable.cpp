/*
 * Answers questions about one extension from its section of the whois table: which servers to ask,
 * how fast, by which method, and where RDAP is found. The functions keep no state between calls
 * and can be called in any order. Numbers are read through one list of bounds, which also serves
 * to report the written values that break them, so reading and reporting agree.
 */
#include "settings/WhoisTable.h"

#include "checkers/WhoisAnswer.h"
#include "util/TextTools.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// whois.ini is outside input: a number out of these bounds would ask for
// millions of servers or a gap of weeks.
const std::vector<TWhoisKeyRange> kKeyRanges = {
    {"count", 0, kMostWhoisServers},
    {"max_parallel", 1, 1000},
    {"min_gap_ms", 0, 3600 * 1000},
    {"daily_quota", 0, 100000000},
};

int BoundedInteger(const TIniFile &table, std::string_view ext, std::string_view key, int fallback)
{
    // A missing key returns the caller's fallback without clamping. A written value is clamped: a
    // count of 20 reads as 8, and max_parallel 0 as 1.
    if (!table.Find(ext, key))
        return fallback;
    const int value = table.ReadInteger(ext, key, fallback);
    for (const TWhoisKeyRange &range : kKeyRanges) {
        // Compares the text exactly, so callers must spell the key as in the list; a key not
        // listed there comes back unclamped.
        if (key == range.key)
            return std::clamp(value, range.least, range.most);
    }
    return value;
}

} // namespace

std::vector<TWhoisKeyRange> OutOfRangeKeys(const TIniFile &table, std::string_view ext)
{
    std::vector<TWhoisKeyRange> outside;
    for (const TWhoisKeyRange &range : kKeyRanges) {
        const std::optional<std::string_view> written = table.Find(ext, range.key);
        const std::optional<int> value = written ? ParseDecimalInt(TrimBlanks(*written)) : std::nullopt;
        // A key that is absent is not reported, but one whose value is no number is, since its
        // default is used in place of what was written.
        if (written && (!value || *value < range.least || *value > range.most))
            outside.push_back(range);
    }
    return outside;
}

std::vector<TWhoisServer> WhoisServersOf(const TIniFile &table, std::string_view ext)
{
    std::vector<std::string> throttlePhrases;
    for (int index = 0; index < kMostThrottlePhrases; ++index) {
        const std::optional<std::string_view> phrase = table.Find(ext, "throttle_" + std::to_string(index));
        // The numbering must have no gaps: with throttle_0 and throttle_2 only the first is read.
        // A blank phrase is skipped but does not end the search.
        if (!phrase)
            break;
        if (!IsBlank(*phrase))
            throttlePhrases.emplace_back(*phrase);
    }
    // Also reached when every phrase in the section was blank.
    if (throttlePhrases.empty())
        throttlePhrases = DefaultThrottlePhrases(ext);

    std::vector<TWhoisServer> servers;
    const int count = BoundedInteger(table, ext, "count", 0);
    // Servers keep their numbers: with count 2 and only whois_1 written, the first server has a
    // blank host and is not left out.
    for (int index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        servers.push_back({std::string(TrimBlanks(table.ReadString(ext, "whois_" + number, ""))),
            table.ReadString(ext, "token_" + number, ""), throttlePhrases});
    }
    return servers;
}

TServerLimits WhoisLimitsOf(const TIniFile &table, std::string_view ext)
{
    // Published limits: Nominet 5/s and 1,000 a day, .nz 10/s, EURid 15 a
    // minute, .ru 30 a minute, HKIRC one query every 10 s, .ie 100 a day.
    static const std::map<std::string, TServerLimits, std::less<>> published = {
        {"uk", {2, 220, 990}},
        {"ie", {1, 0, 99}},
        {"nz", {2, 110}},
        {"eu", {1, 4100}},
        {"ru", {1, 2100}},
        {"hk", {1, 10100}},
    };
    // The gaps sit just under the published rates: 4100 ms for "eu" allows about 14.6 queries a
    // minute against 15, and 2100 ms for "ru" about 28.6 against 30.
    const auto found = published.find(AsciiLower(ext));
    TServerLimits limits = found == published.end() ? TServerLimits{} : found->second;
    // Each key replaces one limit alone, so a "uk" section with only min_gap_ms keeps its built-in
    // parallel and daily limits.
    limits.maxParallel = BoundedInteger(table, ext, "max_parallel", limits.maxParallel);
    limits.minGapMs = BoundedInteger(table, ext, "min_gap_ms", limits.minGapMs);
    limits.dailyQuota = BoundedInteger(table, ext, "daily_quota", limits.dailyQuota);
    return limits;
}

CheckMethod MethodOf(const TIniFile &table, std::string_view ext)
{
    return CheckMethodNamed(table.ReadString(ext, "method", "auto")).value_or(CheckMethod::Auto);
}

std::string RdapBaseOf(const TIniFile &table, std::string_view ext, const TRdapBootstrap &bootstrap)
{
    const std::string written(TrimBlanks(table.ReadString(ext, "rdap", "")));
    // "none" is accepted in any letter case and returns before the bootstrap is asked, which could
    // otherwise name a service.
    if (AsciiLower(written) == "none")
        return {};
    // The scheme must be in lower case; any other text, such as a bare host name, is passed over
    // for the bootstrap's answer.
    if (written.starts_with("https://") || written.starts_with("http://"))
        return written;
    return bootstrap.BaseOf(ext);
}

std::string CanaryOf(const TIniFile &table, std::string_view ext)
{
    return std::string(TrimBlanks(table.ReadString(ext, "canary", "")));
}
