/*
 * Sends one RDAP lookup and turns whatever comes back into an Outcome stamped with the RDAP source
 * and the base address. AskRdap is the coroutine that does the work; QueryRdap runs it through a
 * client and returns the finished result.
 */
#include "checkers/RdapQuery.h"

#include "Version.h"
#include "checkers/RdapAnswer.h"

Task<Outcome> AskRdap(
    TWebTransfers &transfers, const TWebSettings &settings, std::string baseUrl, std::string domainName)
{
    // A copy, because baseUrl itself is still needed unchanged for From() after the fetch.
    std::string url = baseUrl;
    if (url.empty() || url.back() != '/')
        url.push_back('/');
    url += "domain/" + PercentEncode(domainName);
    const TWebResult result = co_await transfers.Fetch(settings, std::move(url), false);
    if (!result.answered) {
        // The error text is kept for Network alone, whose reason text has a slot for it; the other
        // reasons speak for themselves.
        const ReasonCode why = result.failure;
        const std::string detail = why == ReasonCode::Network ? result.errorText : std::string();
        // A redirect loop answers, but proves nothing.
        Outcome failed = why == ReasonCode::TooLong ? Outcome::Unknown(why)
            : why == ReasonCode::Redirects          ? Outcome::Unreadable(why)
                                                    : Outcome::Unreachable(why, detail);
        co_return std::move(failed).From(DecidedBy::Rdap, std::move(baseUrl));
    }
    co_return ClassifyRdapAnswer(result.reply.status, result.reply.body, result.reply.retryAfter, domainName)
        .From(DecidedBy::Rdap, std::move(baseUrl));
}

Outcome QueryRdap(TWebClient &client, const std::string &baseUrl, const std::string &domainName)
{
    const std::optional<Outcome> outcome = client.Run<Outcome>(
        [&](TWebTransfers &transfers) { return AskRdap(transfers, client, baseUrl, domainName); });
    // Run gives nothing when the task was stopped before it finished.
    return outcome ? *outcome : Outcome::Unreachable(ReasonCode::Stopped);
}

void SetUpRdapClient(TWebSettings &settings, const TWebProxy &proxy, int connectTimeoutMs, int queryTimeoutMs)
{
    settings.Headers = {"Accept: application/rdap+json, application/json;q=0.9"};
    settings.UserAgent = "domscout/" DOMSCOUT_VERSION_TEXT;
    settings.PreferHttp2 = true;
    settings.MaxRedirects = 3;
    settings.MaxBodyBytes = kRdapLongestBody;
    settings.TimeoutMs = connectTimeoutMs;
    settings.TotalTimeoutMs = queryTimeoutMs;
    settings.Proxy = proxy;
}
