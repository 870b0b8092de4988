#include "engine/ResultStore.h"

#include <QTimer>

TResultStore::TResultStore(QObject *parent) : QObject(parent), flushTimer_(new QTimer(this))
{
    flushTimer_->setInterval(kFlushIntervalMs);
    connect(flushTimer_, &QTimer::timeout, this, &TResultStore::Flush);
    taken_.SetHidden(hideTakenNames_);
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
        batch.swap(pending_);
    }
    if (batch.empty())
        return;
    std::vector<TDecidedName> freeRows;
    std::vector<TDecidedName> takenRows;
    std::vector<TDecidedName> unknownRows;
    const int32_t freeBefore = freeCount_;
    const int32_t takenBefore = takenCount_;
    const int32_t unknownBefore = unknownCount_;
    for (const TDecidedName &name : batch) {
        switch (name.verdict) {
        case Verdict::Free:
            ++freeCount_;
            if (keepRows_)
                freeRows.push_back(name);
            break;
        case Verdict::Taken:
            ++takenCount_;
            if (keepRows_)
                takenRows.push_back(name);
            break;
        case Verdict::Unknown:
            ++unknownCount_;
            if (keepRows_)
                unknownRows.push_back(name);
            break;
        }
    }
    free_.AppendRows(std::move(freeRows));
    taken_.AppendRows(std::move(takenRows));
    unknown_.AppendRows(std::move(unknownRows));
    if (freeCount_ != freeBefore || takenCount_ != takenBefore || unknownCount_ != unknownBefore)
        emit CountsChanged();
    emit Batch(batch);
}

void TResultStore::Reset()
{
    {
        std::lock_guard guard(lock_);
        pending_.clear();
        decided_ = 0;
    }
    free_.Clear();
    taken_.Clear();
    unknown_.Clear();
    freeCount_ = 0;
    takenCount_ = 0;
    unknownCount_ = 0;
    emit Cleared();
    emit CountsChanged();
}

void TResultStore::SetHideTakenNames(bool hide)
{
    hideTakenNames_ = hide;
    taken_.SetHidden(hide);
    emit CountsChanged();
}

void TResultStore::ForgetUndecided(const std::set<std::string> &names)
{
    unknownCount_ -= unknown_.RemoveNames(names);
    emit CountsChanged();
}

void TResultStore::StartFlushing()
{
    flushTimer_->start();
}

void TResultStore::StopFlushing()
{
    flushTimer_->stop();
    Flush();
}
