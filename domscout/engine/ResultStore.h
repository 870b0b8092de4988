#pragma once

#include "records/DecidedName.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Where every decided name of a run ends up, each row once, whatever its
// verdict; the window's lists are views of it. Workers add from any thread
// under the store's own lock; the main thread files what has arrived in one
// batch at a time (Flush, a few times a second while a run goes), so the
// lists and captions cost the same whatever the check rate.
class TResultStore : public QObject {
    Q_OBJECT

public:
    static constexpr int kFlushIntervalMs = 50;
    // In a renumbering: a row that was taken out.
    static constexpr uint32_t kRowGone = UINT32_MAX;

    explicit TResultStore(QObject *parent = nullptr);

    // Any thread.
    void Add(TDecidedName name);
    // Decided names so far, filed or not (any thread).
    int64_t Decided() const;

    // Main thread: files the names that arrived since the last flush.
    void Flush();
    // Main thread: files these names at once, as a flush would.
    void File(std::vector<TDecidedName> names);
    // Main thread: empties rows and counts (a run starts).
    void Reset();
    // Main thread: takes these names out of the undecided ones (they are
    // asked again); the other rows stand.
    void ForgetUndecided(const std::set<std::string> &names);
    // Main thread: flushes every kFlushIntervalMs until StopFlushing.
    void StartFlushing();
    void StopFlushing();

    // Main thread: the rows filed, in the order they were decided. A deque:
    // a million rows grow without being moved, so a flush never stalls.
    const std::deque<TDecidedName> &Rows() const { return rows_; }
    int32_t FreeCount() const { return freeCount_; }
    int32_t TakenCount() const { return takenCount_; }
    int32_t UnknownCount() const { return unknownCount_; }
    // Whether filed names are kept as rows (the window) or only pass by
    // through Batch (a stream such as the command line's, memory flat).
    void SetKeepRows(bool keep) { keepRows_ = keep; }

signals:
    // The counts changed: once a flush at most, whatever the number of names it filed.
    void CountsChanged();
    // Rows and counts were emptied.
    void Cleared();
    // Rows [first, first + count) were filed.
    void RowsFiled(qsizetype first, qsizetype count);
    // Rows were taken out: the row stored at i before is stored at
    // newIndexOf[i] now, or is gone (kRowGone).
    void RowsRenumbered(const std::vector<uint32_t> &newIndexOf);
    // A flush filed these names (in the order they were decided).
    void Batch(const std::vector<TDecidedName> &names);

private:
    mutable std::mutex lock_;
    std::vector<TDecidedName> pending_;
    int64_t decided_ = 0;

    std::deque<TDecidedName> rows_;
    int32_t freeCount_ = 0;
    int32_t takenCount_ = 0;
    int32_t unknownCount_ = 0;
    bool keepRows_ = true;
    class QTimer *flushTimer_;
};
