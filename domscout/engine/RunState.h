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
// of the rules as Latin-1 code points, so any byte survives); the random
// mode's drawn labels, which only grow, go to a file beside it
// ("<state>.drawn", one a line), appended at each checkpoint, and the state
// names how many of them count.
struct TRunState {
    RunConfig config;
    TSchedulerSnapshot work;
    int64_t freeCount = 0;
    int64_t takenCount = 0;
    int64_t unknownCount = 0;
};

inline constexpr int kRunStateVersion = 1;

// The rules' part of the state, made once per run.
std::string RunRulesJson(const RunConfig &config);
std::string RunStateJson(const TRunState &state, const std::string &rulesJson);
// Nothing, with `why` in a few Chinese words, for a text that is not a state
// file of this version.
std::optional<TRunState> ParseRunState(std::string_view json, QString &why);

// Atomic: a reader sees the old state or the new one (throws TFileError).
// The drawn labels are not written here (AppendDrawnLabels).
void WriteRunState(const QString &path, const TRunState &state, const std::string &rulesJson);
// With the drawn labels the state counts, read from beside it.
std::optional<TRunState> ReadRunState(const QString &path, QString &why);

// Adds drawn labels to the file beside the state at `path`; `fresh` starts
// it anew. Flushed before it returns (throws TFileError).
void AppendDrawnLabels(const QString &path, const std::vector<std::string> &labels, bool fresh);
void RemoveRunState(const QString &path);
