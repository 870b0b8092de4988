#pragma once

#include "CliOptions.h"

// Runs the check the options describe: records to standard output, progress
// to standard error. Returns the exit code: 0 done, 1 failed, 2 usage,
// 3 interrupted (SIGINT, SIGTERM, standard output closed), 4 ended with some
// names undecided.
int RunCli(const CliOptions &options);
