#pragma once

#include "checkers/Outcome.h"
#include "checkers/WebClient.h"
#include "checkers/WebTransfers.h"
#include "checkers/WhoisClient.h"
#include "checkers/WhoisServer.h"

#include <string>
#include <vector>

// Asks one of the extension's whois servers, picked uniformly. A refused or
// reset connection is tried again, three tries in all and without pause
// (none more once the client or loop is cut); any other failure, a
// time-out above all, ends the tries at once. The answer reads as
// ClassifyWhoisAnswer says; a failed exchange is Unreachable with its
// reason, but an overlong answer is Unknown for good; no usable server is
// Unknown "whois服务器设置错误" and sends nothing. The outcome names the
// server asked.
Outcome QueryWhois(TWhoisClient &client, const std::vector<TWhoisServer> &servers, const std::string &domainName);
// The same on `loop`, with the client settings of `timeouts`; `servers`
// must outlive the task.
Task<Outcome> AskWhois(
    TEventLoop &loop, const std::vector<TWhoisServer> &servers, std::string domainName, TWhoisTarget timeouts);

// The web whois report for the name from `reportHost` ("host" or
// "host:port"), up to three attempts. Free only when the report says
// 'No match for "NAME".' of the name asked (any case); Taken only when a
// record line names it ("Domain Name: NAME", as a whole name). A failed
// request or an empty body is Unreachable; any other page (a challenge
// that echoes the name, a "Page Not Found") is Unreadable, never a verdict.
Outcome QueryWebWhois(TWebClient &client, const std::string &domainName, const std::string &reportHost);
// The same on a loop's transfers; `settings` must outlive the task.
Task<Outcome> AskWebWhois(
    TWebTransfers &transfers, const TWebSettings &settings, std::string domainName, std::string reportHost);

// Sets requests up the way the web whois check needs them.
void SetUpWebWhoisClient(TWebSettings &settings, const TWebProxy &proxy);

inline constexpr char kWebWhoisReportHost[] = "reports.internic.net";
inline constexpr char kWebWhoisReferer[] = "https://www.internic.net/whois.html";
