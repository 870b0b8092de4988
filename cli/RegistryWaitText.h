#pragma once

#include "engine/RegistryReport.h"

#include <string>

// Why a run is slow, for the progress line: "waiting: whois.nic.xx down, next
// probe in 30 s; 3 registries throttled; 1 registry failing". The first few
// down registries are named; throttled and failing ones are counted. Empty
// when every registry is healthy. In the interface language, UTF-8.
std::string RegistryWaitText(const TRegistryReports &reports);
