#pragma once

#include "engine/RunConfig.h"
#include "engine/Scheduler.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a run needs to go on later: its rules, where its source stands, the
// names not yet decided, and its counts so far. Saved as JSON (byte strings
// of the rules as Latin-1 code points, so any byte survives).
struct TRunState {
    RunConfig config;
    TSchedulerSnapshot work;
    int64_t freeCount = 0;
    int64_t takenCount = 0;
    int64_t unknownCount = 0;
};

inline constexpr int kRunStateVersion = 1;

std::string RunStateJson(const TRunState &state);
// Nothing, with `why` in a few Chinese words, for a text that is not a state
// file of this version.
std::optional<TRunState> ParseRunState(std::string_view json, QString &why);

// Atomic: a reader sees the old state or the new one (throws TFileError).
void WriteRunState(const QString &path, const TRunState &state);
std::optional<TRunState> ReadRunState(const QString &path, QString &why);
