#pragma once

#include "engine/ResultListModel.h"
#include "records/DecidedName.h"

#include <QObject>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Where every decided name of a run ends up. Workers add from any thread
// under the store's own lock; the main thread files what has arrived in one
// batch at a time (Flush, a few times a second while a run goes), so the
// lists and captions cost the same whatever the check rate.
class TResultStore : public QObject {
    Q_OBJECT

public:
    static constexpr int kFlushIntervalMs = 50;

    explicit TResultStore(QObject *parent = nullptr);

    // Any thread.
    void Add(TDecidedName name);
    // Decided names so far, filed or not (any thread).
    int64_t Decided() const;

    // Main thread: files the names that arrived since the last flush (free
    // names into the free list; taken ones counted and, unless hidden,
    // listed; undecided ones into the unknown list).
    void Flush();
    // Main thread: empties lists and counts (a run starts).
    void Reset();
    // Main thread: takes these names out of the undecided list (they are
    // asked again); the other lists stand.
    void ForgetUndecided(const std::set<std::string> &names);
    // Main thread: flushes every kFlushIntervalMs until StopFlushing.
    void StartFlushing();
    void StopFlushing();

    TResultListModel &FreeList() { return free_; }
    TResultListModel &TakenList() { return taken_; }
    TResultListModel &UnknownList() { return unknown_; }
    const TResultListModel &FreeList() const { return free_; }
    const TResultListModel &TakenList() const { return taken_; }
    const TResultListModel &UnknownList() const { return unknown_; }
    int32_t FreeCount() const { return freeCount_; }
    int32_t TakenCount() const { return takenCount_; }
    int32_t UnknownCount() const { return unknownCount_; }
    // Whether flushed names go into the lists (the window) or only pass by
    // through Batch (a stream such as the command line's, memory flat).
    void SetKeepRows(bool keep) { keepRows_ = keep; }
    // Hides the taken list's rows (the check box on that list): they are
    // kept, and shown again, every one, once it is unticked.
    void SetHideTakenNames(bool hide);
    bool HideTakenNames() const { return hideTakenNames_; }

signals:
    // The counts changed, or whether the taken names are hidden: once a
    // flush at most, whatever the number of names it filed.
    void CountsChanged();
    // Lists and counts were emptied.
    void Cleared();
    // A flush filed these names (in the order they were decided).
    void Batch(const std::vector<TDecidedName> &names);

private:

    mutable std::mutex lock_;
    std::vector<TDecidedName> pending_;
    int64_t decided_ = 0;

    TResultListModel free_{TResultListModel::Kind::Free};
    TResultListModel taken_{TResultListModel::Kind::Taken};
    TResultListModel unknown_{TResultListModel::Kind::Unknown};
    int32_t freeCount_ = 0;
    int32_t takenCount_ = 0;
    int32_t unknownCount_ = 0;
    bool hideTakenNames_ = true;
    bool keepRows_ = true;
    class QTimer *flushTimer_;
};
