// AddCheckResult: where every checked name ends up.
#include "engine/pDM_Common.h"

#include "checkers/TextTools.h"
#include "engine/RegStatus.h"

// The lock covers the list, the count and the signals, so captions go out in the order of the
// counts they show. A directly connected slot therefore runs while ResultLock is held.
void TDM_Common::AddCheckResult(const std::string &DomainName, const std::string &StatusText, double ExpiryDate,
                                int LabelLength)
{
    std::lock_guard guard(ResultLock);
    emit StatusCaptionChanged(QStringLiteral("（已经检查域名 %1 的注册情况...）").arg(GbkToQString(DomainName)));
    if (IsFreeStatusText(StatusText)) {
        FreeList.Append(TResultRow{DomainName, LabelLength, ExpiryDate});
        ++FreeCount;
        emit FreeTabCaptionChanged(QStringLiteral("还没有被注册的域名列表 【共 %1 个】").arg(FreeCount));
        emit TrayHintChanged(QStringLiteral("搜索到未注册域名 %1 个").arg(FreeCount));
    } else {
        // Only the row is left out when taken names are hidden; the count still rises, so the
        // caption can exceed the list.
        if (!HideTakenNames)
            TakenList.Append(TResultRow{DomainName, LabelLength, ExpiryDate});
        ++TakenCount;
        emit TakenTabCaptionChanged(QStringLiteral("已经被注册的域名列表 【共 %1 个】").arg(TakenCount));
    }
}

// Counters go back to zero together with the lists, because AddCheckResult continues from whatever
// they hold.
void TDM_Common::ResetResults()
{
    FreeList.Clear();
    TakenList.Clear();
    DrawnNames.Clear();
    FreeCount = 0;
    TakenCount = 0;
    SkippedCount = 0;
    emit StatusCaptionChanged(QStringLiteral("（正在准备搜索进程，请稍候...）"));
    emit FreeTabCaptionChanged(QStringLiteral("还没有被注册的域名列表 【共 0 个】"));
    emit TakenTabCaptionChanged(QStringLiteral("已经被注册的域名列表 【共 0 个】"));
}
