#pragma once

#include "CliOptions.h"

class TDM_Common;

// `rules` with the run's settings filled in: each from its flag in `flags`
// when given, else from the settings file of `dm`, else its default.
RunConfig ConfigForRun(RunConfig rules, const TDM_Common &dm, const CliOptions &flags);

// Runs the check the options describe with the settings and table of
// `dataFolder`: records to standard output, progress to standard error. Returns the exit code: 0 done, 1 failed, 2
// usage, 3 interrupted (SIGINT, SIGTERM, standard output closed), 4 ended with some names undecided.
int RunCli(const CliOptions &options, const QString &dataFolder);
