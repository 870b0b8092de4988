/*
 * Checks a run's rules before it starts and supplies the values a run uses where the config leaves
 * them unset or too large. Validate stops at the first problem and returns it as text ready to
 * show. The worker count passes from the asked number through a ceiling worked out from the
 * process's open-files limit, which is read afresh on each call; the config itself is not changed.
 */
#include "engine/RunConfig.h"

#include "checkers/WhoisQuery.h"
#include "util/TextTools.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <sys/resource.h>

std::optional<QString> RunConfig::Validate() const
{
    // Names to ask again take the place of the rules, so an empty word list or a missing
    // dictionary is no problem then.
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

int32_t RunConfig::AskedWorkers() const
{
    return workers < 1 ? RunDefaults::kWorkers : workers;
}

int32_t RunConfig::EffectiveWorkers() const
{
    return std::min(AskedWorkers(), MostWorkers());
}

int32_t MostWorkers()
{
    // A worker holds up to four descriptors at once (its stop signal, a
    // socket, the web client's and the resolver's); some stay for the rest
    // of the program.
    constexpr int64_t kKeptForTheProgram = 32;
    constexpr int64_t kPerWorker = 4;
    const std::optional<int64_t> limit = OpenFileLimit();
    if (!limit)
        return 10000;
    const int64_t room = std::max<int64_t>(*limit - kKeptForTheProgram, 0);
    // A limit of 1024 gives (1024 - 32) / 4 = 248 workers; a limit of 32 or less still gives one.
    return static_cast<int32_t>(std::clamp<int64_t>(room / kPerWorker, 1, 10000));
}

std::optional<int64_t> OpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    // Capped while still unsigned, so that a huge limit cannot turn negative in the cast.
    return static_cast<int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
}

std::string RunConfig::WebReportHost() const
{
    return webWhoisHost.empty() ? std::string(kWebWhoisReportHost) : webWhoisHost;
}
