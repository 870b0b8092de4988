#include "settings/WhoisTable.h"

#include "util/TextTools.h"
#include "checkers/WhoisAnswer.h"

#include <algorithm>
#include <map>
#include <string>

std::vector<TWhoisServer> WhoisServersOf(const TIniFile &table, std::string_view ext)
{
    std::vector<std::string> throttlePhrases;
    for (int index = 0;; ++index) {
        const std::optional<std::string_view> phrase = table.Find(ext, "throttle_" + std::to_string(index));
        if (!phrase)
            break;
        if (!IsBlank(*phrase))
            throttlePhrases.emplace_back(*phrase);
    }
    if (throttlePhrases.empty())
        throttlePhrases = DefaultThrottlePhrases(ext);

    std::vector<TWhoisServer> servers;
    const int count = table.ReadInteger(ext, "count", 0);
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
    const auto found = published.find(AsciiLower(ext));
    TServerLimits limits = found == published.end() ? TServerLimits{} : found->second;
    limits.maxParallel = std::max(1, table.ReadInteger(ext, "max_parallel", limits.maxParallel));
    limits.minGapMs = std::max(0, table.ReadInteger(ext, "min_gap_ms", limits.minGapMs));
    limits.dailyQuota = std::max(0, table.ReadInteger(ext, "daily_quota", limits.dailyQuota));
    return limits;
}

CheckMethod MethodOf(const TIniFile &table, std::string_view ext)
{
    return CheckMethodNamed(table.ReadString(ext, "method", "auto")).value_or(CheckMethod::Auto);
}

std::string RdapBaseOf(const TIniFile &table, std::string_view ext, const TRdapBootstrap &bootstrap)
{
    const std::string written(TrimBlanks(table.ReadString(ext, "rdap", "")));
    if (AsciiLower(written) == "none")
        return {};
    if (written.starts_with("https://") || written.starts_with("http://"))
        return written;
    return bootstrap.BaseOf(ext);
}

std::string CanaryOf(const TIniFile &table, std::string_view ext)
{
    return std::string(TrimBlanks(table.ReadString(ext, "canary", "")));
}
