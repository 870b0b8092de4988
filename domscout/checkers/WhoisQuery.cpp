#include "checkers/WhoisQuery.h"

#include "Version.h"
#include "checkers/HostPort.h"
#include "checkers/SharedRandom.h"
#include "checkers/TextTools.h"
#include "checkers/WhoisAnswer.h"

namespace {

constexpr int kAttempts = 3;

// Runs `attempt` until it succeeds, three times at most and without pause;
// a failure while the client carries the stop mark ends the tries.
template <typename Client, typename Attempt> bool TryThreeTimes(const Client &client, Attempt attempt)
{
    for (int failures = 0; failures < kAttempts; ++failures) {
        if (attempt())
            return true;
        if (client.Tag == 1)
            break;
    }
    return false;
}

} // namespace

Outcome QueryWhois(TWhoisClient &client, const std::vector<TWhoisServer> &servers, const std::string &domainName,
    std::string *serverUsed)
{
    if (servers.empty())
        return Outcome::Unknown(kNoServerReason);
    const size_t count = servers.size();
    const TWhoisServer &server = servers[count == 1 ? 0 : SharedRandom::Below(static_cast<uint32_t>(count))];
    if (serverUsed)
        *serverUsed = server.address;
    if (IsBlank(server.address) || server.token.empty())
        return Outcome::Unknown(kNoServerReason);

    const THostPort target = SplitHostPort(server.address, 43);
    client.Host = target.host;
    client.Port = target.port;

    std::string answer;
    if (!TryThreeTimes(client, [&] { return client.Query(domainName, answer); })) {
        const TWhoisClient::Failure failure = client.LastFailure();
        const std::string why = TWhoisClient::FailureText(failure);
        return failure == TWhoisClient::Failure::TooLong ? Outcome::Unknown(why) : Outcome::Passing(why);
    }
    return ClassifyWhoisAnswer(answer, domainName, server.token, server.throttlePhrases);
}

void SetUpWebWhoisClient(TWebClient &client, const TWebClient::ProxySettings &proxy)
{
    client.Headers = {
        "Connection: Keep-Alive",
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/msword, application/vnd.ms-excel, application/vnd.ms-powerpoint, */*",
    };
    client.UserAgent
        = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; domscout/" DOMSCOUT_VERSION_TEXT
          ")";
    client.TimeoutMs = 40000;
    client.MaxRedirects = 15;
    client.Proxy = proxy;
}

Outcome QueryWebWhois(TWebClient &client, const std::string &domainName, const std::string &reportHost)
{
    // The Host header follows from the address, which names the report host.
    client.Headers.push_back(std::string("Referer: ") + kWebWhoisReferer);
    const std::string url
        = "http://" + reportHost + "/cgi/whois?whois_nic=" + PercentEncode(domainName) + "&type=domain";

    std::string body;
    if (!TryThreeTimes(client, [&] { return client.Get(url, body); }))
        return Outcome::Passing("网页查询失败：" + client.ErrorText());
    AsciiLowerInPlace(body);
    if (body.find("no match") != std::string::npos || body.find("not found") != std::string::npos)
        return Outcome::Free();
    if (body.find(AsciiLower(domainName)) != std::string::npos)
        return Outcome::Taken();
    return Outcome::Unknown(body.empty() ? "网页查询没有应答" : kUnreadableReason);
}
