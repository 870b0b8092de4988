#include "checkers/WhoisQuery.h"

#include "Version.h"
#include "checkers/HostPort.h"
#include "checkers/SharedRandom.h"
#include "checkers/TextTools.h"
#include "checkers/WhoisAnswer.h"

namespace {

constexpr int kAttempts = 3;

// Runs `attempt` until it succeeds, three times at most and without pause;
// a failure while the client carries the stop mark, or one `worthRetrying`
// turns down, ends the tries.
template <typename Client, typename Attempt, typename Retry>
bool TryThreeTimes(const Client &client, Attempt attempt, Retry worthRetrying)
{
    for (int failures = 0; failures < kAttempts; ++failures) {
        if (attempt())
            return true;
        if (client.Tag == 1 || !worthRetrying())
            break;
    }
    return false;
}

// The report's own words for a name it has no record of: 'No match for
// "NAME".', the quotes possibly written as HTML entities.
bool ReportSaysNoMatch(const std::string &loweredBody, const std::string &loweredName)
{
    for (const char *quote : {"\"", "&quot;", "&#34;"}) {
        const std::string sentence = std::string("no match for ") + quote + loweredName + quote;
        if (loweredBody.find(sentence) != std::string::npos)
            return true;
    }
    return false;
}

// A record line of the report naming the domain: "Domain Name: NAME".
bool ReportHoldsRecordOf(const std::string &loweredBody, const std::string &domainName)
{
    constexpr std::string_view kKey = "domain name:";
    for (size_t at = FindWholeName(loweredBody, domainName); at != std::string::npos;
         at = FindWholeName(loweredBody, domainName, at + 1)) {
        size_t keyEnd = at;
        while (keyEnd > 0 && (loweredBody[keyEnd - 1] == ' ' || loweredBody[keyEnd - 1] == '\t'))
            --keyEnd;
        if (keyEnd >= kKey.size() && std::string_view(loweredBody).substr(keyEnd - kKey.size(), kKey.size()) == kKey)
            return true;
    }
    return false;
}

} // namespace

Outcome QueryWhois(TWhoisClient &client, const std::vector<TWhoisServer> &servers, const std::string &domainName,
    std::string *serverUsed)
{
    if (servers.empty())
        return Outcome::Unknown(ReasonCode::NoServer);
    const size_t count = servers.size();
    const TWhoisServer &server = servers[count == 1 ? 0 : SharedRandom::Below(static_cast<uint32_t>(count))];
    if (serverUsed)
        *serverUsed = server.address;
    if (IsBlank(server.address) || server.token.empty())
        return Outcome::Unknown(ReasonCode::NoServer);

    const THostPort target = SplitHostPort(server.address, 43);
    client.Host = target.host;
    client.Port = target.port;

    // A refused or reset connection may go through at once; a silent server
    // stays silent, and another wait for it would only hold the name up.
    const auto worthRetrying = [&client] {
        const TWhoisClient::Failure failure = client.LastFailure();
        return failure == TWhoisClient::Failure::Refused || failure == TWhoisClient::Failure::Reset;
    };
    std::string answer;
    if (!TryThreeTimes(client, [&] { return client.Query(domainName, answer); }, worthRetrying)) {
        const TWhoisClient::Failure failure = client.LastFailure();
        const ReasonCode why = TWhoisClient::FailureReason(failure);
        return failure == TWhoisClient::Failure::TooLong ? Outcome::Unknown(why) : Outcome::Unreachable(why);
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
    if (!TryThreeTimes(client, [&] { return client.Get(url, body); }, [] { return true; }))
        return Outcome::Unreachable(ReasonCode::WebFailed, client.ErrorText());
    if (IsBlank(body))
        return Outcome::Unreachable(ReasonCode::WebEmpty);
    // The report mirrors the registry's answer; a page that merely echoes
    // the name (a challenge, a "Page Not Found") proves nothing.
    AsciiLowerInPlace(body);
    if (ReportSaysNoMatch(body, AsciiLower(domainName)))
        return Outcome::Free();
    if (ReportHoldsRecordOf(body, domainName))
        return Outcome::Taken();
    return Outcome::Unreadable(ReasonCode::Unreadable);
}
