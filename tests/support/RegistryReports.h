#pragma once

#include "engine/RegistryReport.h"

#include <chrono>
#include <optional>
#include <string>

// A registry's report with only what the texts about waiting look at.
inline TRegistryReport Report(const std::string &registry, const std::string &server, RegistryState state,
    std::optional<std::chrono::milliseconds> nextProbeIn = {})
{
    TRegistryReport report;
    report.registry = registry;
    report.server = server;
    report.state = state;
    report.nextProbeIn = nextProbeIn;
    return report;
}
