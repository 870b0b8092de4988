/*
 * Collects decided names from worker threads and files them in batches on the main thread. Add
 * only touches the pending list and the total, under the lock; Flush swaps that list out and hands
 * it to File, which works without the lock. Listeners learn of changes through signals sent after
 * rows and counts are updated.
 */
#include "engine/ResultStore.h"

#include <QTimer>

TResultStore::TResultStore(QObject *parent) : QObject(parent), flushTimer_(new QTimer(this))
{
    flushTimer_->setInterval(kFlushIntervalMs);
    connect(flushTimer_, &QTimer::timeout, this, &TResultStore::Flush);
}

void TResultStore::Add(TDecidedName name)
{
    std::lock_guard guard(lock_);
    pending_.push_back(std::move(name));
    ++decided_;
}

int64_t TResultStore::Decided() const
{
    std::lock_guard guard(lock_);
    return decided_;
}

void TResultStore::Flush()
{
    std::vector<TDecidedName> batch;
    {
        std::lock_guard guard(lock_);
        // Swapping keeps the lock short, so workers never wait for rows to be filed or slots to
        // run.
        batch.swap(pending_);
    }
    File(std::move(batch));
}

void TResultStore::File(std::vector<TDecidedName> names)
{
    if (names.empty())
        return;
    for (const TDecidedName &name : names) {
        switch (name.verdict) {
        case Verdict::Free:
            ++freeCount_;
            break;
        case Verdict::Taken:
            ++takenCount_;
            break;
        case Verdict::Unknown:
            ++unknownCount_;
            break;
        }
    }
    if (keepRows_) {
        const auto first = static_cast<qsizetype>(rows_.size());
        // Copied, not moved, because Batch still needs the names below.
        rows_.insert(rows_.end(), names.begin(), names.end());
        emit RowsFiled(first, static_cast<qsizetype>(names.size()));
    }
    emit CountsChanged();
    emit Batch(names);
}

void TResultStore::Reset()
{
    {
        std::lock_guard guard(lock_);
        pending_.clear();
        decided_ = 0;
    }
    rows_.clear();
    rows_.shrink_to_fit();
    freeCount_ = 0;
    takenCount_ = 0;
    unknownCount_ = 0;
    emit Cleared();
    emit CountsChanged();
}

void TResultStore::ForgetUndecided(const std::set<std::string> &names)
{
    // Survivors are moved down over the gaps. Forgetting the undecided B in A, B, C gives {0,
    // kRowGone, 1}.
    std::vector<uint32_t> newIndexOf(rows_.size(), kRowGone);
    size_t kept = 0;
    for (size_t at = 0; at < rows_.size(); ++at) {
        if (rows_[at].verdict == Verdict::Unknown && names.count(rows_[at].domainName) > 0) {
            --unknownCount_;
            continue;
        }
        newIndexOf[at] = static_cast<uint32_t>(kept);
        if (kept != at)
            rows_[kept] = std::move(rows_[at]);
        ++kept;
    }
    if (kept == rows_.size())
        return;
    rows_.resize(kept);
    emit RowsRenumbered(newIndexOf);
    emit CountsChanged();
}

void TResultStore::StartFlushing()
{
    flushTimer_->start();
}

void TResultStore::StopFlushing()
{
    // The last flush files what arrived after the final tick.
    flushTimer_->stop();
    Flush();
}
