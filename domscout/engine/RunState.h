#pragma once

#include "engine/DictionaryFile.h"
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
// ("<state>.drawn", after a first line naming the run, one a line),
// appended at each checkpoint, and the state names how many of them count.
// The run's own files are never read or written through a symbolic link.
// Where the command line's records go and how far: the file (empty:
// standard output), its format ("jsonl", "csv" or "text"), and its length
// once the records of every name the state no longer holds were written.
struct TRunOutput {
    QString path;
    std::string format;
    int64_t length = 0;
    bool operator==(const TRunOutput &) const = default;
};

struct TRunState {
    std::string runId; // ties the drawn labels' file to its state
    RunConfig config;
    TSchedulerSnapshot work;
    int64_t freeCount = 0;
    int64_t takenCount = 0;
    int64_t unknownCount = 0;
    std::optional<TRunOutput> output;
    // A dictionary run's file as the run first read it (always there for
    // one; states of version 2 had none and are not resumed in that mode).
    std::optional<TDictionaryFingerprint> dictionary;
};

// Version 2 lacks the output and the dictionary's fingerprint; it is read
// still, and written no more.
inline constexpr int kRunStateVersion = 3;
// Larger state files are refused unread; a run whose rules alone come near
// it keeps no state (see TSearchControl).
inline constexpr int64_t kMostRunStateBytes = 64LL << 20;
inline constexpr int64_t kMostDrawnLabelsBytes = 1LL << 30;

// The rules' part of the state, made once per run.
std::string RunRulesJson(const RunConfig &config);
std::string RunStateJson(const TRunState &state, const std::string &rulesJson);
// Nothing, with `why` in a few Chinese words, for a text that is not a state
// file of this version, or one whose rules, names or counts are out of what
// the program would write itself (a state file is outside input).
std::optional<TRunState> ParseRunState(std::string_view json, QString &why);

// Atomic: a reader sees the old state or the new one (throws TFileError).
// The drawn labels are not written here (AppendDrawnLabels).
void WriteRunState(const QString &path, const TRunState &state, const std::string &rulesJson);
// With the drawn labels the state counts, read from beside it.
std::optional<TRunState> ReadRunState(const QString &path, QString &why);

// Starts the file of drawn labels beside the state at `path` anew for the
// run `runId`, and adds labels to it. Written and flushed before they return
// (throw TFileError).
void StartDrawnLabels(const QString &path, const std::string &runId, const std::vector<std::string> &labels);
void AppendDrawnLabels(const QString &path, const std::vector<std::string> &labels);
void RemoveRunState(const QString &path);
// Whether the file at `path` is a run state (of any version): a file that
// is not is never replaced by one.
bool HoldsRunState(const QString &path);
// A new run's id.
std::string NewRunId();

// Keeps one process at a time on a state file: an fcntl lock on a file of
// the program's own beside it ("<state>.domscout-lock"), created for the
// purpose and marked as such, holding the holder's process id. Released
// (and the file removed) when destroyed; the lock also ends with the
// process, and a marked file left by a killed run is taken over. A file
// there that is not such a file is refused, never changed.
class TRunStateLock {
public:
    TRunStateLock() = default;
    TRunStateLock(const TRunStateLock &) = delete;
    TRunStateLock &operator=(const TRunStateLock &) = delete;
    ~TRunStateLock();

    // False when another process holds the state (`holder` its id) or the
    // lock cannot be taken (`holder` 0, `why` says why).
    bool Acquire(const QString &statePath, int64_t &holder, QString &why);
    static QString LockPathOf(const QString &statePath);

private:
    int fd_ = -1;
    QString lockPath_;
};
