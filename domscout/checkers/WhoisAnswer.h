#pragma once

#include "checkers/Outcome.h"

#include <string>
#include <string_view>
#include <vector>

// How one port-43 answer reads, in this order:
//  1. one of the extension's throttle phrases (any case) -> Unknown
//     "查询过于频繁", with the wait the server names, if any. Checked first:
//     AFNIC's throttle answer ends with its own not-found line;
//  2. the server's free phrase (as written) -> Free;
//  3. the queried name (any case) in an answer of two lines or more ->
//     Taken: every registry names it; a single line naming it is a cut
//     answer, Unknown "应答不完整", asked again;
//  4. anything else (an empty or cut answer, an unknown limit text,
//     garbage) -> Unknown "无法识别的应答". Taken needs evidence too.
Outcome ClassifyWhoisAnswer(std::string_view answer, std::string_view domainName, std::string_view freePhrase,
    const std::vector<std::string> &throttlePhrases);

// The stable core of what each registry answers when it throttles, taken
// from real answers (lower case; matched without regard to case). Empty for
// an extension whose registry is not known to send a text.
const std::vector<std::string> &DefaultThrottlePhrases(std::string_view ext);

// "查询过于频繁": the reason of a throttled answer.
inline constexpr char kThrottledReason[] = "查询过于频繁";
inline constexpr char kUnreadableReason[] = "无法识别的应答";
inline constexpr char kCutAnswerReason[] = "应答不完整";
