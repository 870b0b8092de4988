#pragma once

#include "checkers/CheckMethod.h"
#include "checkers/WebClient.h"
#include "settings/RunDefaults.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a run makes its candidate names; the values are the mode box's rows.
enum class RunMode : uint8_t { Random = 0, Sequential = 1, Dictionary = 2, WordList = 3, SingleName = 4 };

// The character kinds of the generated modes; the values are the kind box's rows.
enum class CharKind : uint8_t { Letters = 0, Digits = 1, LettersAndDigits = 2, Custom = 3 };

// Every input of one search run, typed. A front end (the main window, the
// command line) fills it; the run copies it when it starts, so later changes
// of the rules or the settings do not reach a run under way. The texts names
// are made of (prefix, suffix, word list, single name) are UTF-8; bytes that
// are not valid UTF-8 are read as GBK.
struct RunConfig {
    RunMode mode = RunMode::SingleName;
    CharKind charKind = CharKind::Letters;
    std::string customChars;
    int32_t nameLength = RunDefaults::kNameLength;
    int32_t repeatCount = 0;
    std::string prefix;
    std::string suffix;
    QString dictionaryPath;
    std::vector<std::string> wordList;
    std::string singleName;
    std::vector<std::string> extensions{"com"};
    // Auto: each extension as whois.ini says (RDAP first where there is a
    // service); Rdap or Whois: that method only, for every extension.
    CheckMethod method = CheckMethod::Auto;
    // Zone files: names found in the index of their extension in
    // `zoneFolder` are registered, without a query, when the index's zone
    // is at most `zoneMaxAgeDays` old. A stale or missing index decides
    // nothing.
    bool zonePrefilter = true;
    QString zoneFolder;
    int32_t zoneMaxAgeDays = RunDefaults::kZoneMaxAgeDays;
    // Full names to ask again (the undecided list): when given, the run
    // checks exactly these, and the other lists stay as they are.
    std::vector<std::string> recheckNames;
    // This run takes the `shardIndex`-th of `shardCount` disjoint parts of the
    // candidate space (0-based): contiguous ranges of the sequential space and
    // of list entries; in the random mode, the names whose hash falls to it.
    int32_t shardIndex = 0;
    int32_t shardCount = 1;

    int32_t workers = RunDefaults::kWorkers;
    bool fastDns = false;
    TWebClient::ProxySettings proxy;
    std::string webWhoisHost; // "host" or "host:port"; empty: the InterNIC report host
    std::string caFile;       // certificate authorities trusted besides the system's (PEM)
    long webTimeoutMs = RunDefaults::kWebTimeoutMs;
    int whoisConnectTimeoutMs = RunDefaults::kWhoisConnectTimeoutMs;
    int whoisIdleTimeoutMs = RunDefaults::kWhoisIdleTimeoutMs;
    int whoisQueryTimeoutMs = RunDefaults::kWhoisQueryTimeoutMs;
    // Tries of a name whose answer may pass (throttled, time-out, refused),
    // and the first back-off before the next one.
    int maxTries = RunDefaults::kMaxTries;
    int retryBaseDelayMs = RunDefaults::kRetryBaseDelayMs;
    // How long a registry that stays down is probed before its names are
    // filed undecided (once nothing else is left).
    int downBoundSeconds = RunDefaults::kDownBoundSeconds;

    // The first problem of the rules, as the windows show it, or nothing.
    std::optional<QString> Validate() const;

    // The web report's "host" or "host:port": webWhoisHost, else InterNIC's.
    std::string WebReportHost() const;

    // The worker count asked for: below 1 the default.
    int32_t AskedWorkers() const;
    // The worker count a run uses: the asked count, but never more than the
    // process may open descriptors for (MostWorkers).
    int32_t EffectiveWorkers() const;
};

// The most workers this process can give descriptors to (its open-files limit).
int32_t MostWorkers();
// This process's open-files limit (ulimit -n); nothing when unlimited or unknown.
std::optional<int64_t> OpenFileLimit();
