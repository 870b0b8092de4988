#pragma once

#include "checkers/Outcome.h"

#include <chrono>
#include <optional>
#include <string_view>

// How one RDAP answer for `domainName` reads:
//  - 404 with an error object or an empty body -> Free; with any other body
//    (a web server's HTML page) -> Unreadable, never Free;
//  - 200 with the object of the domain asked (its ldhName, any case, a
//    final dot or not) -> Taken, with its expiration event and an ending
//    registration (redemption period, pending delete); any other body ->
//    Unreadable;
//  - 429 and 403 (front ends shed load that way) -> Throttled, 503 ->
//    Passing, each after `retryAfter` when the server gave one; other 5xx ->
//    Unreachable "HTTP 5xx";
//  - 400 -> Unknown "名称无效"; any other status -> Unknown "HTTP nnn",
//    final.
Outcome ClassifyRdapAnswer(
    long status, std::string_view body, std::optional<std::chrono::seconds> retryAfter, std::string_view domainName);
