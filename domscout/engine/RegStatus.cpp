/*
 * Converts a check's outcome to GBK status text, and reads from such text whether the name is
 * free.
 */
#include "engine/RegStatus.h"

#include "checkers/TextTools.h"

const std::string &StatusTextOf(RegStatus status)
{
    static const std::string registered = QStringToGbk(QStringLiteral("已被注册"));
    static const std::string unregistered = QStringToGbk(QStringLiteral("未被注册"));
    static const std::string unknown = QStringToGbk(QStringLiteral("whois服务器设置错误"));
    switch (status) {
    case RegStatus::Registered:
        return registered;
    case RegStatus::Unregistered:
        return unregistered;
    default:
        return unknown;
    }
}

bool IsFreeStatusText(const std::string &statusText)
{
    // Decoded first, so whole characters are compared, not bytes that might straddle two.
    return GbkToQString(statusText).contains(QChar(0x672A)); // 未
}
