#include "checkers/RdapQuery.h"

#include "Version.h"
#include "checkers/RdapAnswer.h"

Outcome QueryRdap(TWebClient &client, const std::string &baseUrl, const std::string &domainName)
{
    std::string url = baseUrl;
    if (url.empty() || url.back() != '/')
        url.push_back('/');
    url += "domain/" + PercentEncode(domainName);
    TWebClient::Reply reply;
    if (!client.Fetch(url, reply)) {
        const ReasonCode why = client.FailureReason();
        const std::string detail = why == ReasonCode::Network ? client.ErrorText() : std::string();
        return why == ReasonCode::TooLong ? Outcome::Unknown(why) : Outcome::Unreachable(why, detail);
    }
    return ClassifyRdapAnswer(reply.status, reply.body, reply.retryAfter, domainName);
}

void SetUpRdapClient(
    TWebClient &client, const TWebClient::ProxySettings &proxy, int connectTimeoutMs, int queryTimeoutMs)
{
    client.Headers = {"Accept: application/rdap+json, application/json;q=0.9"};
    client.UserAgent = "domscout/" DOMSCOUT_VERSION_TEXT;
    client.PreferHttp2 = true;
    client.MaxRedirects = 3;
    client.MaxBodyBytes = 1024 * 1024;
    client.TimeoutMs = connectTimeoutMs;
    client.TotalTimeoutMs = queryTimeoutMs;
    client.Proxy = proxy;
}
