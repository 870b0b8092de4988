#pragma once

#include "engine/RegistryReport.h"

#include <set>
#include <string>
#include <vector>

// The words and files in which a run tells how its registries are doing.
// Texts are UTF-8.

// How a registry is named to the user: its server, or the registry itself
// when it has none.
std::string RegistryShownName(const TRegistryReport &report);

// A registry's pace from its gap: "4/s", "2.5/s", "0.05/s"; "-" when it has
// no limit.
std::string RegistryPaceText(double gapMs);

// Why a run is slow, for the command line's progress line and the window's
// status line: "waiting: whois.nic.xx down, next probe in 30 s; rdap.org route
// broken; whois.pir.org failing; 2 more". Registries that are down come first,
// then those with a route that failed its canary, failing, and throttled
// ones; the first few are named, the rest counted. Empty while every registry
// is healthy. In the interface language.
std::string RegistryWaitText(const TRegistryReports &reports);

// The same figures as a JSON document:
// {"registries":[{"registry":..., "server":..., "state":"healthy", ...}]}
std::string RegistryStatsJson(const TRegistryReports &reports);

// Remembers which route problems were said already, so each is said once.
class TRouteProblemsSaid {
public:
    // "SERVER: PROBLEM" of each report whose problem was not said before.
    std::vector<std::string> Fresh(const TRegistryReports &reports);

private:
    std::set<std::pair<std::string, std::string>> said_; // (registry, problem)
};
