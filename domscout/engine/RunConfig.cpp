#include "engine/RunConfig.h"

#include "checkers/TextTools.h"

#include <QFileInfo>

std::optional<QString> RunConfig::Validate() const
{
    switch (mode) {
    case RunMode::Dictionary:
        if (dictionaryPath.isEmpty())
            return QStringLiteral("       词库文件还没有设置！       ");
        if (!QFileInfo::exists(dictionaryPath))
            return QStringLiteral("       词库文件不存在！       ");
        break;
    case RunMode::WordList:
        if (wordList.empty())
            return QStringLiteral("       单词列表为空，请先输入要搜索的单词，再进行操作！       ");
        break;
    case RunMode::SingleName:
        if (IsBlank(singleName))
            return QStringLiteral("       请先输入要查询的域名详细名称，再进行操作！       ");
        break;
    case RunMode::Random:
    case RunMode::Sequential:
        if (charKind == CharKind::Custom && customChars.empty())
            return QStringLiteral("       请先输入要自定义的字符列表，再进行操作！       ");
        break;
    }
    return std::nullopt;
}

int32_t RunConfig::EffectiveWorkers() const
{
    return workers < 1 ? RunDefaults::kWorkers : workers;
}
