#pragma once

#include "checkers/Outcome.h"
#include "checkers/WebClient.h"

#include <string>

// Asks the RDAP service at `baseUrl` ("https://rdap.example/", with or
// without its final slash) about the domain, once: GET {base}domain/{name}.
// The answer reads as ClassifyRdapAnswer says; no answer at all (refused,
// time-out, TLS) is Unreachable with that reason; an overlong answer is
// Unknown for good.
Outcome QueryRdap(TWebClient &client, const std::string &baseUrl, const std::string &domainName);

// Sets a client up for RDAP: JSON accepted, HTTP/2 where offered, gzip, a
// few redirects at most, a 1 MB body cap, the time-outs given and the
// user's proxy.
void SetUpRdapClient(
    TWebClient &client, const TWebClient::ProxySettings &proxy, int connectTimeoutMs, int queryTimeoutMs);
