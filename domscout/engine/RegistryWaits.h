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
