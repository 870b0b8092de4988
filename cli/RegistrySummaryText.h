#pragma once

#include "engine/RegistryReport.h"

#include <string>

// One line per registry under a heading, in columns aligned on a terminal:
// registry, server, state, answers, undecided, pace and the problem if any.
// Empty when there are no registries. In the interface language, UTF-8.
std::string RegistrySummaryText(const TRegistryReports &reports);
