#pragma once

#include "util/UiLanguage.h"

#include <optional>
#include <string>
#include <string_view>

// Why a name stayed undecided, or what state a taken name is in: a stable
// code for machines, rendered as text in the interface language.
enum class ReasonCode {
    None,
    // No answer.
    Lookup,
    Refused,
    Reset,
    Timeout,
    TooLong,
    NoResources,
    Stopped,
    TlsFailed,
    Redirects,
    Network,
    WebFailed,
    WebEmpty,
    // An answer that decides nothing.
    Throttled,
    Rejected,
    ServerError,
    HttpStatus,
    Unreadable,
    Cut,
    Empty,
    OtherName,
    InvalidName,
    // Nothing to ask, or not asked.
    NoServer,
    NoRdap,
    Quota,
    Paused,
    Down,
    RouteBroken,
    // A taken name's state.
    Zone,
    Redemption,
    PendingDelete,
};

// "refused", "too_long", …; empty for None.
std::string_view ReasonCodeName(ReasonCode code);
// The code a name stands for; nothing for an unknown or empty name.
std::optional<ReasonCode> ReasonCodeNamed(std::string_view name);

// The code's text with `detail` (curl's message, an HTTP status, a canary
// name) where the text holds one; in the current interface language unless
// one is given. Empty for None.
std::string ReasonText(ReasonCode code, std::string_view detail = {});
std::string ReasonText(ReasonCode code, std::string_view detail, UiLanguage language);
