#pragma once

#include "checkers/Outcome.h"
#include "checkers/WebClient.h"
#include "checkers/WebTransfers.h"

#include <cstddef>
#include <string>

// Asks the RDAP service at `baseUrl` ("https://rdap.example/", with or
// without its final slash) about the domain, once: GET {base}domain/{name}.
// The answer reads as ClassifyRdapAnswer says; no answer at all (refused,
// time-out, TLS) is Unreachable with that reason; an overlong answer is
// Unknown for good. `settings` must outlive the task.
Task<Outcome> AskRdap(
    TWebTransfers &transfers, const TWebSettings &settings, std::string baseUrl, std::string domainName);
// The same for a caller that waits, through `client`.
Outcome QueryRdap(TWebClient &client, const std::string &baseUrl, const std::string &domainName);

// The longest RDAP answer read; a longer one is Unknown for good.
inline constexpr size_t kRdapLongestBody = 1024 * 1024;

// Sets requests up for RDAP: JSON accepted, HTTP/2 where offered, gzip, a
// few redirects at most, the kRdapLongestBody cap, the time-outs given and
// the user's proxy.
void SetUpRdapClient(TWebSettings &settings, const TWebProxy &proxy, int connectTimeoutMs, int queryTimeoutMs);
