#include "engine/RunConfig.h"

#include "checkers/TextTools.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <sys/resource.h>

std::optional<QString> RunConfig::Validate() const
{
    if (!recheckNames.empty())
        return std::nullopt;
    switch (mode) {
    case RunMode::Dictionary:
        if (dictionaryPath.isEmpty())
            return QCoreApplication::translate("RunConfig", "       词库文件还没有设置！       ");
        if (!QFileInfo::exists(dictionaryPath))
            return QCoreApplication::translate("RunConfig", "       词库文件不存在！       ");
        break;
    case RunMode::WordList:
        if (wordList.empty())
            return QCoreApplication::translate(
                "RunConfig", "       单词列表为空，请先输入要搜索的单词，再进行操作！       ");
        break;
    case RunMode::SingleName:
        if (IsBlank(singleName))
            return QCoreApplication::translate("RunConfig", "       请先输入要查询的域名详细名称，再进行操作！       ");
        break;
    case RunMode::Random:
    case RunMode::Sequential:
        if (charKind == CharKind::Custom && customChars.empty())
            return QCoreApplication::translate("RunConfig", "       请先输入要自定义的字符列表，再进行操作！       ");
        break;
    }
    return std::nullopt;
}

int32_t RunConfig::EffectiveWorkers() const
{
    const int32_t wanted = workers < 1 ? RunDefaults::kWorkers : workers;
    return std::min(wanted, MostWorkers());
}

int32_t MostWorkers()
{
    // A worker holds up to four descriptors at once (its stop signal, a
    // socket, the web client's and the resolver's); some stay for the rest
    // of the program.
    constexpr rlim_t kKeptForTheProgram = 32;
    constexpr rlim_t kPerWorker = 4;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 10000;
    const rlim_t room = limit.rlim_cur > kKeptForTheProgram ? limit.rlim_cur - kKeptForTheProgram : 0;
    return static_cast<int32_t>(std::clamp<rlim_t>(room / kPerWorker, 1, 10000));
}
