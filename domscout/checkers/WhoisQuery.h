#pragma once

#include "checkers/Outcome.h"
#include "checkers/WebClient.h"
#include "checkers/WhoisClient.h"
#include "checkers/WhoisServer.h"

#include <string>
#include <vector>

// Asks one of the extension's whois servers, picked uniformly; a failed
// exchange is tried up to three times without pause (fewer when the client
// carries the stop mark). The answer reads as ClassifyWhoisAnswer says; a
// failure is Unknown with its reason; no usable server is Unknown
// "whois服务器设置错误" and sends nothing. `serverUsed`, when given, gets the
// server asked.
Outcome QueryWhois(TWhoisClient &client, const std::vector<TWhoisServer> &servers, const std::string &domainName,
    std::string *serverUsed = nullptr);

// The web whois report for the name from `reportHost` ("host" or
// "host:port"), up to three attempts: Free when the body, lowered, holds
// "no match" or "not found"; Taken when it names the domain; anything else
// (a failed request, an empty or unreadable body) is Unknown, never Free.
Outcome QueryWebWhois(TWebClient &client, const std::string &domainName, const std::string &reportHost);

inline constexpr char kNoServerReason[] = "whois服务器设置错误";

// Sets a client up the way the web whois check needs it.
void SetUpWebWhoisClient(TWebClient &client, const TWebClient::ProxySettings &proxy);

inline constexpr char kWebWhoisReportHost[] = "reports.internic.net";
inline constexpr char kWebWhoisReferer[] = "https://www.internic.net/whois.html";
