#pragma once

#include <cstdint>

// Every default of a run and of the settings, in one place.
namespace RunDefaults {

// Workers of a run when the settings name none (a stored 0) or too few.
inline constexpr int32_t kWorkers = 10;
// The settings file's ThreadCount when the key is missing or unreadable.
inline constexpr int32_t kSettingsThreadCount = 20;
inline constexpr int32_t kProxyPort = 80;
inline constexpr char kProxyUser[] = "USER";
inline constexpr char kProxyHost[] = "127.0.0.1";
inline constexpr int32_t kNameLength = 5;
inline constexpr int32_t kMaxNameLength = 60;
// The whois query's time-outs: connecting, waiting for the next byte, the
// whole exchange.
inline constexpr int kWhoisConnectTimeoutMs = 10000;
inline constexpr int kWhoisIdleTimeoutMs = 15000;
inline constexpr int kWhoisQueryTimeoutMs = 30000;
inline constexpr int kMaxTries = 3;
inline constexpr int kMostTries = 20; // the most the setting allows
// A zone file older than this many days decides nothing.
inline constexpr int kZoneMaxAgeDays = 7;
inline constexpr int kRetryBaseDelayMs = 2000;
// How long a registry that is down is probed before its names are filed
// undecided.
inline constexpr int kDownBoundSeconds = 60;
// The web confirmation's connect and read time-out.
inline constexpr long kWebTimeoutMs = 40000;
// How long the probe for the resolver's made-up answers may take in all.
inline constexpr int kRedirectProbeMs = 5000;
// Made-up names looked up under each extension.
inline constexpr int kRedirectProbes = 4;

} // namespace RunDefaults
