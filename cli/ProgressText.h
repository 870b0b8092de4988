#pragma once

#include "engine/RunProgress.h"

#include <string>

// A run's progress for the progress line and logs, in the interface
// language: "12345/50000 410/s ETA 1m33s"; without a known total or rate
// only what is known. UTF-8.
std::string ProgressText(const TRunProgress &progress);
