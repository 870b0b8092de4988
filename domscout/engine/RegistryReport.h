#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a registry (or a shared RDAP service) is doing in a run.
//  Healthy:   answers as asked.
//  Throttled: answers, but more slowly than asked (its gap is wider than
//             its base).
//  Failing:   connections refused, reset, timed out or answers unreadable,
//             with no good answer since.
//  Down:      failed a handful of times in a row: its names wait while one
//             probe goes out at growing intervals.
enum class RegistryState { Healthy, Throttled, Failing, Down };

// "healthy", "throttled", "failing", "down": for records and files.
const char *RegistryStateName(RegistryState state);

// One registry's figures, as the scheduler sees them at one moment.
struct TRegistryReport {
    std::string registry; // the extension, or a shared RDAP service's host
    std::string server;   // what the user knows it by: its whois server or RDAP host
    RegistryState state = RegistryState::Healthy;
    int64_t answers = 0;   // answers that decided a name
    int64_t throttled = 0; // throttle answers and unreadable ones
    int64_t failures = 0;  // connections that brought no answer
    int64_t undecided = 0; // names filed undecided
    int64_t waiting = 0;   // names queued or backing off
    double gapMs = 0;      // the least time between two starts now
    double baseGapMs = 0;  // the registry's own least time
    // While down: how long until the next probe goes out.
    std::optional<std::chrono::milliseconds> nextProbeIn;
    // A route of this registry that failed its canary, said in words; empty
    // when every route proved itself (or is not yet asked).
    std::string problem;
};

using TRegistryReports = std::vector<TRegistryReport>;
