#pragma once

// domscout-cli's exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 3; // SIGINT, SIGTERM or standard output closed
inline constexpr int kExitUndecided = 4;   // the run ended with some names undecided
