#pragma once

#include "checkers/Outcome.h"

#include <string>
#include <string_view>
#include <vector>

// How one port-43 answer reads. Phrases are looked for in the answer's text
// (GBK or UTF-8, whichever it is; the phrases too), regardless of ASCII case
// and of how many blanks or tabs stand between two words. In this order:
//  1. nothing but blanks -> Unreachable "空的应答";
//  2. a throttle phrase -> Throttled "查询过于频繁", with the wait the
//     server names, if any. Every known phrase counts for every extension,
//     and `throttlePhrases` adds the extension's own. Checked first:
//     AFNIC's throttle answer ends with its own not-found line;
//  3. a subject line naming another domain -> Unreadable "应答所述域名与查询不符":
//     a record field ("Domain Name: X", "domain: X", "域名：X", the key
//     alone on its line and X on the next) or an echo of the query
//     ("Query: X", "查询: X", "... query was: X");
//  4. the server's free phrase, not inside the value of a "Key: value" line
//     ("Reseller: Domain not found.") -> Free;
//  5. a record field naming the queried name, in an answer of two lines or
//     more -> Taken; a single such line is a cut answer, Passing "应答不完整".
//     The name elsewhere (an echo of the query, a comment, a contact's
//     address) proves no record;
//  6. anything else (no free phrase and no record of the name: an unknown
//     limit text, an echo of the query and nothing more, garbage) ->
//     Unreadable "无法识别的应答".
Outcome ClassifyWhoisAnswer(std::string_view answer, std::string_view domainName, std::string_view freePhrase,
    const std::vector<std::string> &throttlePhrases);

// The stable core of what each registry answers when it throttles, taken
// from real answers (lower case; matched without regard to case). Empty for
// an extension whose registry is not known to send a text.
const std::vector<std::string> &DefaultThrottlePhrases(std::string_view ext);

// Where `name` stands in `loweredText` as a whole domain name, from `from`
// on: the byte before it is no letter, digit, hyphen or dot, and after it
// comes no letter, digit or hyphen, nor a dot that goes on with one. npos
// when it does not. `name` in any case.
size_t FindWholeName(std::string_view loweredText, std::string_view name, size_t from = 0);

// The same domain name regardless of ASCII case and of a final dot.
bool IsSameDomainName(std::string_view one, std::string_view other);
