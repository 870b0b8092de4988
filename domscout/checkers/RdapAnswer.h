#pragma once

#include "checkers/Outcome.h"

#include <chrono>
#include <optional>
#include <string_view>

// How one RDAP answer for `domainName` reads:
//  - 404 (with an error object or an empty body) -> Free;
//  - 200 with the domain's object -> Taken, with its expiration event and
//    an ending registration (redemption period, pending delete);
//  - 429 -> Unknown "查询过于频繁", 503 and 403 (front ends shed load that
//    way) and other 5xx -> Unknown, each asked again, after `retryAfter`
//    when the server gave one;
//  - 400 -> Unknown "名称无效"; anything else (another status, a body that
//    is not the domain's object) -> Unknown with the reason, final.
Outcome ClassifyRdapAnswer(
    long status, std::string_view body, std::optional<std::chrono::seconds> retryAfter, std::string_view domainName);

inline constexpr char kInvalidNameReason[] = "名称无效";
