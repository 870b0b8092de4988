/*
 * Keeps one table that ties each reason code to its stable name and its Chinese and English texts,
 * and one process-wide interface language. Lookups in either direction scan the table, and
 * ReasonText fills the detail into the text chosen by language. None has no row, which is why it
 * yields an empty name and an empty text.
 */
#include "checkers/ReasonCode.h"

#include <array>
#include <atomic>

namespace {

// Atomic so that one thread may switch the language while others render texts. Relaxed order is
// enough, since no other data is published through this value.
std::atomic<UiLanguage> currentLanguage{UiLanguage::Chinese};

struct ReasonEntry {
    ReasonCode code;
    std::string_view name;
    // %1 stands for the detail; a text without it gets the detail, if any,
    // in brackets after it.
    std::string_view chinese;
    std::string_view english;
};

// A new ReasonCode needs a row here, or its name and text come out empty. Names must stay unique,
// because ReasonCodeNamed returns the first match. The order of the rows carries no meaning.
constexpr std::array kReasons = {
    ReasonEntry{ReasonCode::Lookup, "lookup", "找不到服务器地址", "server address not found"},
    ReasonEntry{ReasonCode::Refused, "refused", "连接被拒绝", "connection refused"},
    ReasonEntry{ReasonCode::Reset, "reset", "连接被重置", "connection reset"},
    ReasonEntry{ReasonCode::Timeout, "timeout", "连接超时", "connection timed out"},
    ReasonEntry{ReasonCode::TooLong, "too_long", "应答过长", "answer too long"},
    ReasonEntry{ReasonCode::NoResources, "no_resources", "系统资源不足", "out of system resources"},
    ReasonEntry{ReasonCode::Stopped, "stopped", "已停止", "stopped"},
    ReasonEntry{ReasonCode::TlsFailed, "tls_failed", "安全连接失败", "secure connection failed"},
    ReasonEntry{ReasonCode::Redirects, "redirects", "重定向过多", "too many redirects"},
    ReasonEntry{ReasonCode::Network, "network", "网络错误：%1", "network error: %1"},
    ReasonEntry{ReasonCode::WebFailed, "web_failed", "网页查询失败：%1", "web query failed: %1"},
    ReasonEntry{ReasonCode::WebEmpty, "web_empty", "网页查询没有应答", "the web query gave no answer"},
    ReasonEntry{ReasonCode::Throttled, "throttled", "查询过于频繁", "queried too often"},
    ReasonEntry{ReasonCode::Rejected, "rejected", "服务器拒绝查询", "the server refused the query"},
    ReasonEntry{ReasonCode::ServerError, "server_error", "服务器暂时不可用", "server temporarily unavailable"},
    ReasonEntry{ReasonCode::HttpStatus, "http_status", "HTTP %1", "HTTP %1"},
    ReasonEntry{ReasonCode::Unreadable, "unreadable", "无法识别的应答", "unreadable answer"},
    ReasonEntry{ReasonCode::Cut, "cut", "应答不完整", "answer cut short"},
    ReasonEntry{ReasonCode::Empty, "empty", "空的应答", "empty answer"},
    ReasonEntry{ReasonCode::OtherName, "other_name", "应答所述域名与查询不符", "the answer is about another name"},
    ReasonEntry{ReasonCode::InvalidName, "invalid_name", "名称无效", "invalid name"},
    ReasonEntry{ReasonCode::NoServer, "no_server", "whois服务器设置错误", "whois server not set up"},
    ReasonEntry{ReasonCode::NoRdap, "no_rdap", "没有可用的RDAP服务", "no RDAP service available"},
    ReasonEntry{ReasonCode::Quota, "quota", "今日查询配额已用完", "today's query quota is used up"},
    ReasonEntry{ReasonCode::Paused, "paused", "服务器要求暂停查询", "the server asked for a pause"},
    ReasonEntry{ReasonCode::Down, "down", "服务器无法连接", "the server cannot be reached"},
    ReasonEntry{ReasonCode::RouteBroken, "route_broken", "查询途径的应答与已知域名不符",
        "the route's answers contradict a known name"},
    ReasonEntry{ReasonCode::Zone, "zone", "区域文件", "zone file"},
    ReasonEntry{ReasonCode::Redemption, "redemption", "赎回期", "redemption period"},
    ReasonEntry{ReasonCode::PendingDelete, "pending_delete", "待删除", "pending delete"},
};

// A linear scan by code, so the enum's numbering can change without touching the table. The
// pointer refers to a constant with static lifetime and never dangles; it is null for a code
// without a row.
const ReasonEntry *EntryOf(ReasonCode code)
{
    for (const ReasonEntry &entry : kReasons) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

} // namespace

UiLanguage CurrentUiLanguage()
{
    return currentLanguage.load(std::memory_order_relaxed);
}

void SetCurrentUiLanguage(UiLanguage language)
{
    currentLanguage.store(language, std::memory_order_relaxed);
}

std::string_view ReasonCodeName(ReasonCode code)
{
    const ReasonEntry *entry = EntryOf(code);
    return entry ? entry->name : std::string_view();
}

// The match is exact, case included: "too_long" is found, "Too_Long" is not. An empty name matches
// nothing, as no row has one.
std::optional<ReasonCode> ReasonCodeNamed(std::string_view name)
{
    for (const ReasonEntry &entry : kReasons) {
        if (entry.name == name)
            return entry.code;
    }
    return std::nullopt;
}

std::string ReasonText(ReasonCode code, std::string_view detail)
{
    // The language is read once here and passed on, so a switch made meanwhile cannot mix the text
    // of one language with the brackets of the other.
    return ReasonText(code, detail, CurrentUiLanguage());
}

std::string ReasonText(ReasonCode code, std::string_view detail, UiLanguage language)
{
    const ReasonEntry *entry = EntryOf(code);
    if (!entry)
        return {};
    std::string text(language == UiLanguage::English ? entry->english : entry->chinese);
    // In English, HttpStatus with "418" gives "HTTP 418", while Refused with "port 43" has no slot
    // and gives "connection refused (port 43)". The search runs once, so a "%1" inside the detail
    // itself stays as it is. An empty detail simply removes the slot.
    if (const size_t slot = text.find("%1"); slot != std::string::npos)
        text.replace(slot, 2, detail);
    else if (!detail.empty())
        text += language == UiLanguage::English ? " (" + std::string(detail) + ")" : "（" + std::string(detail) + "）";
    return text;
}
