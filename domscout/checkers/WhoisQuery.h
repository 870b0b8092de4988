#pragma once

#include "checkers/WebClient.h"
#include "checkers/WhoisClient.h"
#include "checkers/WhoisServer.h"

#include <string>
#include <vector>

// Asks one of the extension's whois servers, picked uniformly, up to three
// times without pause (fewer when the client carries the stop mark).
// Registered unless an answer arrived, is not blank and contains the
// server's token (case-sensitive). No servers: nothing is sent, registered.
// `serverUsed`, when given, gets the server asked.
bool QueryWhois(TWhoisClient &client, const std::vector<TWhoisServer> &servers, const std::string &domainName,
    std::string *serverUsed = nullptr);

// The web whois report for the name from `reportHost` ("host" or
// "host:port"), up to three attempts. Registered unless a body arrived that,
// lowered, contains neither "no match" nor "not found"; failures and empty
// bodies give not registered.
bool QueryWebWhois(TWebClient &client, const std::string &domainName, const std::string &reportHost);

// Sets a client up the way the web whois check needs it.
void SetUpWebWhoisClient(TWebClient &client, const TWebClient::ProxySettings &proxy);

inline constexpr char kWebWhoisReportHost[] = "reports.internic.net";
inline constexpr char kWebWhoisReferer[] = "https://www.internic.net/whois.html";
