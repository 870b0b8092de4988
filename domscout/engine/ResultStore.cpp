#include "engine/ResultStore.h"

#include "util/TextTools.h"

#include <QCoreApplication>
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
    const std::string lastName = batch.back().domainName;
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
    emit StatusCaptionChanged(
        QCoreApplication::translate("ResultStore", "（已经检查域名 %1 的注册情况...）").arg(GbkToQString(lastName)));
    if (freeCount_ != freeBefore) {
        emit FreeTabCaptionChanged(
            QCoreApplication::translate("ResultStore", "还没有被注册的域名列表 【共 %1 个】").arg(freeCount_));
        emit TrayHintChanged(QCoreApplication::translate("ResultStore", "搜索到未注册域名 %1 个").arg(freeCount_));
    }
    if (takenCount_ != takenBefore)
        emit TakenTabCaptionChanged(TakenCaption());
    if (unknownCount_ != unknownBefore)
        emit UnknownTabCaptionChanged(
            QCoreApplication::translate("ResultStore", "未能确定 【共 %1 个】").arg(unknownCount_));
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
    emit StatusCaptionChanged(QCoreApplication::translate("ResultStore", "（正在准备搜索进程，请稍候...）"));
    emit FreeTabCaptionChanged(QCoreApplication::translate("ResultStore", "还没有被注册的域名列表 【共 0 个】"));
    emit TakenTabCaptionChanged(TakenCaption());
    emit UnknownTabCaptionChanged(QCoreApplication::translate("ResultStore", "未能确定 【共 0 个】"));
}

void TResultStore::SetHideTakenNames(bool hide)
{
    hideTakenNames_ = hide;
    taken_.SetHidden(hide);
    emit TakenTabCaptionChanged(TakenCaption());
}

QString TResultStore::TakenCaption() const
{
    QString caption
        = QCoreApplication::translate("ResultStore", "已经被注册的域名列表 【共 %1 个】").arg(takenCount_);
    if (hideTakenNames_ && takenCount_ > 0)
        caption += QCoreApplication::translate("ResultStore", " %1 个已隐藏").arg(takenCount_);
    return caption;
}

void TResultStore::ForgetUndecided(const std::set<std::string> &names)
{
    unknownCount_ -= unknown_.RemoveNames(names);
    emit UnknownTabCaptionChanged(
        QCoreApplication::translate("ResultStore", "未能确定 【共 %1 个】").arg(unknownCount_));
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
