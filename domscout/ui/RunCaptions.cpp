/*
 * Turns the counts of the result store and the stages of a search into captions for the tabs, the
 * status line and the tray hint, and sends them out as signals. SendCounts() remembers what it
 * last sent, so repeated count changes emit only the captions that differ, while clearing the
 * results sends all the tab captions again.
 */
#include "ui/RunCaptions.h"

#include "engine/ResultStore.h"
#include "engine/SearchControl.h"
#include "ui/DomscoutApplication.h"
#include "util/GroupedNumber.h"
#include "util/TextTools.h"

#include <QCoreApplication>

TRunCaptions::TRunCaptions(TResultStore &results, TSearchControl &search, QObject *parent)
    : QObject(parent), results_(results)
{
    connect(&results, &TResultStore::CountsChanged, this, [this] { SendCounts(false); });
    connect(&results, &TResultStore::Cleared, this, [this] {
        emit StatusCaptionChanged(QCoreApplication::translate("ResultStore", "（正在准备搜索进程，请稍候...）"));
        SendCounts(true);
    });
    // A batch is reported by its last name alone, converted from GBK for display; an empty batch
    // leaves the status as it is.
    connect(&results, &TResultStore::Batch, this, [this](const std::vector<TDecidedName> &names) {
        if (!names.empty())
            emit StatusCaptionChanged(QCoreApplication::translate("ResultStore", "（已经检查域名 %1 的注册情况...）")
                                          .arg(GbkToQString(names.back().domainName)));
    });
    connect(&search, &TSearchControl::Stopping, this, [this] {
        emit StatusCaptionChanged(QCoreApplication::translate("SearchControl", "（正在停止搜索进程，请稍候...）"));
        emit TrayHintChanged(ApplicationTitle());
    });
    connect(&search, &TSearchControl::RunEnded, this, [this] {
        emit StatusCaptionChanged(
            QCoreApplication::translate("SearchControl", "（已经准备好，随时可以开始进行域名搜索了～）"));
    });
}

// Hiding covers the whole list, so both numbers are the same: 12 taken names show as 12 in total
// and 12 hidden. With none taken the addition is left out.
QString TRunCaptions::TakenTabCaption() const
{
    const int32_t taken = results_.TakenCount();
    QString caption
        = QCoreApplication::translate("ResultStore", "已经被注册的域名列表 【共 %1 个】").arg(GroupedNumber(taken));
    if (takenHidden_ && taken > 0)
        caption += QCoreApplication::translate("ResultStore", " %1 个已隐藏").arg(GroupedNumber(taken));
    return caption;
}

void TRunCaptions::SetTakenHidden(bool hidden)
{
    if (hidden == takenHidden_)
        return;
    takenHidden_ = hidden;
    // The taken count has not changed, but the flag now differs from takenHiddenShown_, so just
    // that caption is sent.
    SendCounts(false);
}

void TRunCaptions::SendCounts(bool all)
{
    if (all || results_.FreeCount() != freeShown_) {
        freeShown_ = results_.FreeCount();
        emit FreeTabCaptionChanged(QCoreApplication::translate("ResultStore", "还没有被注册的域名列表 【共 %1 个】")
                                       .arg(GroupedNumber(freeShown_)));
        // With no free names the tray hint keeps its former text.
        if (freeShown_ > 0)
            emit TrayHintChanged(
                QCoreApplication::translate("ResultStore", "搜索到未注册域名 %1 个").arg(GroupedNumber(freeShown_)));
    }
    // The hidden flag is part of this caption, so it is compared and remembered along with the
    // count.
    if (all || results_.TakenCount() != takenShown_ || takenHidden_ != takenHiddenShown_) {
        takenShown_ = results_.TakenCount();
        takenHiddenShown_ = takenHidden_;
        emit TakenTabCaptionChanged(TakenTabCaption());
    }
    if (all || results_.UnknownCount() != unknownShown_) {
        unknownShown_ = results_.UnknownCount();
        emit UnknownTabCaptionChanged(
            QCoreApplication::translate("ResultStore", "未能确定 【共 %1 个】").arg(GroupedNumber(unknownShown_)));
    }
}
