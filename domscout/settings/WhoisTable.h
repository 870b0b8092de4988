#pragma once

#include "checkers/CheckMethod.h"
#include "checkers/RdapBootstrap.h"
#include "checkers/WhoisServer.h"
#include "settings/IniFile.h"

#include <string_view>
#include <vector>

// The most whois servers, and throttle phrases, one section may name.
inline constexpr int kMostWhoisServers = 8;
inline constexpr int kMostThrottlePhrases = 64;

// A numeric key of a section and its bounds; a value outside them is read
// as the nearer bound (a value that is no number, as the key's default).
struct TWhoisKeyRange {
    const char *key;
    int least;
    int most;
};
// The section's numeric keys whose written values are out of their bounds.
std::vector<TWhoisKeyRange> OutOfRangeKeys(const TIniFile &table, std::string_view ext);

// The whois servers whois.ini names for an extension: the section's `count`
// entries whois_0/token_0 ... (an entry the section lacks comes back blank).
// None when the section is missing or its count is 0 or below. Every server
// gets the section's throttle phrases throttle_0, throttle_1, ... or, when
// it names none, the built-in ones of the extension.
std::vector<TWhoisServer> WhoisServersOf(const TIniFile &table, std::string_view ext);

// How hard the extension's registry may be asked: whois.ini's max_parallel,
// min_gap_ms and daily_quota, else where the registry publishes a limit,
// just under it.
TServerLimits WhoisLimitsOf(const TIniFile &table, std::string_view ext);

// The extension's `method` key (auto, rdap, whois; auto when missing or
// not one of those).
CheckMethod MethodOf(const TIniFile &table, std::string_view ext);

// The RDAP base address for the extension: its `rdap` key as written
// (`none`: no RDAP), else the bootstrap's service; empty for none.
std::string RdapBaseOf(const TIniFile &table, std::string_view ext, const TRdapBootstrap &bootstrap);

// The extension's `canary` key as written and trimmed: a surely registered
// name the routes prove themselves on, "none" to trust them unproved, or
// empty when the section names none.
std::string CanaryOf(const TIniFile &table, std::string_view ext);
