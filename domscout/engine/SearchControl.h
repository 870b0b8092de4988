#pragma once

#include "engine/MainThreadDispatcher.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDM_Common;
class TThread_BaseCheck;

// The rules of a run as the rule panel gives them (byte strings in GBK).
struct TSearchRules {
    int ModeIndex = 4;        // index of the mode box: 0 random .. 4 single name
    int CharKind = 0;         // index of the character kind box
    int32_t NameLength = 5;
    int32_t RepeatCount = 0;  // the repeat count of the chosen mode's page
    std::string Prefix;
    std::string Suffix;
    QString DictionaryPath;   // mode 2
    std::string SingleName;   // mode 4, as typed (trimmed when the run starts)
};

// Starts, stops and ends search runs; owns the workers of the runs.
// Everything here runs on the main thread.
class TSearchControl : public QObject {
    Q_OBJECT

public:
    explicit TSearchControl(TDM_Common &dm, QObject *parent = nullptr);
    // Ends the workers (see Shutdown); waits for any stuck in a system call.
    ~TSearchControl() override;

    // Copies the rules into the data module, resets lists, counters and
    // captions, probes the resolver and starts the workers. A dictionary
    // that cannot be read throws std::runtime_error naming the file before
    // anything has changed.
    void StartSearch(const TSearchRules &rules);

    // Tells every worker to stop and empties the worker list. Unless
    // closing, Stopping is set: the caller waits for RunningThreads to reach
    // 0 and then calls EndStopping.
    void StopSearch(bool closing);
    void EndStopping();

    // For closing the program: stops every worker, answers no more of their
    // steps and waits briefly for them. False when a worker is still stuck
    // in a system call that cannot be cut (a host name lookup): it is kept,
    // and destroying this object waits for it, so the program may choose to
    // end without destroying it.
    bool Shutdown();

    int32_t RunningThreads() const;
    bool IsRunning() const { return running_; }
    // "Search0", "Search1", ... of the workers in the list.
    std::vector<QString> SearchThreadNames() const;

signals:
    // The last worker of the run has ended. `stopped`: the stop routine was
    // waiting for it (no end message then).
    void SearchEnded(bool stopped);

private:
    void SearchThreadDone(TThread_BaseCheck *worker);

    TDM_Common &dm_;
    TMainThreadDispatcher dispatcher_;
    std::vector<std::pair<QString, TThread_BaseCheck *>> SearchThreads;
    std::vector<std::unique_ptr<TThread_BaseCheck>> workers_; // every worker not yet released
    bool running_ = false;
    bool shutDown_ = false;
};

// "Namorra " and the version: the application title.
QString ApplicationTitle();
