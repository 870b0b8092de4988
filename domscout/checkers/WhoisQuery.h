#pragma once

#include "checkers/WebClient.h"
#include "checkers/WhoisClient.h"
#include "engine/pUnit_Const.h"
#include "settings/IniFile.h"

#include <string>

// Asks one whois server of the extension, picked uniformly from the table's
// `count` entries, up to three times without pause (fewer when the client
// carries the stop mark). Registered unless an answer arrived, is not blank
// and contains the server's token (case-sensitive). A count of 0 or below
// sends nothing and gives registered.
bool QueryWhois(TWhoisClient &client, const TIniFile &table, TDomainNameExt ext, const std::string &domainName);

// The web whois report for the name from `reportHost` ("host" or
// "host:port"), up to three attempts. Registered unless a body arrived that,
// lowered, contains neither "no match" nor "not found"; failures and empty
// bodies give not registered.
bool QueryWebWhois(TWebClient &client, const std::string &domainName, const std::string &reportHost);

// Sets a client up the way the web whois check needs it.
void SetUpWebWhoisClient(TWebClient &client, const TWebClient::ProxySettings &proxy);

inline constexpr char kWebWhoisReportHost[] = "reports.internic.net";
inline constexpr char kWebWhoisReferer[] = "https://www.internic.net/whois.html";
