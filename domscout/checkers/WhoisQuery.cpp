#include "checkers/WhoisQuery.h"

#include "Version.h"
#include "checkers/WhoisAnswer.h"
#include "util/HostPort.h"
#include "util/SharedRandom.h"
#include "util/TextTools.h"

namespace {

constexpr int kAttempts = 3;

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

Task<Outcome> AskWhois(
    TEventLoop &loop, const std::vector<TWhoisServer> &servers, std::string domainName, TWhoisTarget timeouts)
{
    if (servers.empty())
        co_return Outcome::Unknown(ReasonCode::NoServer).From(DecidedBy::Whois, {});
    const size_t count = servers.size();
    const TWhoisServer &server = servers[count == 1 ? 0 : SharedRandom::Below(static_cast<uint32_t>(count))];
    if (IsBlank(server.address) || server.token.empty())
        co_return Outcome::Unknown(ReasonCode::NoServer).From(DecidedBy::Whois, server.address);

    const THostPort address = SplitHostPort(server.address, 43);
    TWhoisTarget target = std::move(timeouts);
    target.host = address.host;
    target.port = address.port;
    TWhoisExchange exchange;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        exchange = co_await ExchangeWhois(loop, target, domainName);
        // A refused or reset connection may go through at once; a silent
        // server stays silent, and another wait for it would only hold the
        // name up.
        if (exchange.failure != WhoisFailure::Refused && exchange.failure != WhoisFailure::Reset)
            break;
        if (loop.Cancelled())
            break;
    }
    if (exchange.failure != WhoisFailure::None) {
        const ReasonCode why = TWhoisClient::FailureReason(exchange.failure);
        Outcome failed = exchange.failure == WhoisFailure::TooLong ? Outcome::Unknown(why) : Outcome::Unreachable(why);
        co_return std::move(failed).From(DecidedBy::Whois, server.address);
    }
    co_return ClassifyWhoisAnswer(exchange.answer, domainName, server.token, server.throttlePhrases)
        .From(DecidedBy::Whois, server.address);
}

Outcome QueryWhois(TWhoisClient &client, const std::vector<TWhoisServer> &servers, const std::string &domainName)
{
    const std::optional<Outcome> outcome
        = client.Run<Outcome>([&](TEventLoop &loop) { return AskWhois(loop, servers, domainName, client.Target()); });
    return outcome ? *outcome : Outcome::Unreachable(ReasonCode::Stopped);
}

void SetUpWebWhoisClient(TWebSettings &settings, const TWebProxy &proxy)
{
    // The Host header follows from the address, which names the report host.
    settings.Headers = {
        "Connection: Keep-Alive",
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/msword, application/vnd.ms-excel, application/vnd.ms-powerpoint, */*",
        std::string("Referer: ") + kWebWhoisReferer,
    };
    settings.UserAgent
        = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; domscout/" DOMSCOUT_VERSION_TEXT
          ")";
    settings.TimeoutMs = 40000;
    settings.MaxRedirects = 15;
    settings.Proxy = proxy;
}

Task<Outcome> AskWebWhois(
    TWebTransfers &transfers, const TWebSettings &settings, std::string domainName, std::string reportHost)
{
    const std::string url
        = "http://" + reportHost + "/cgi/whois?whois_nic=" + PercentEncode(domainName) + "&type=domain";
    TWebResult result;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        result = co_await transfers.Fetch(settings, url, true);
        // A report that let its time-out pass would only let it pass again.
        if (result.answered || result.failure == ReasonCode::Stopped || result.failure == ReasonCode::Timeout)
            break;
    }
    if (!result.answered) {
        // An error page or a redirect loop is an answer that proves
        // nothing, not a report out of reach.
        switch (result.failure) {
        case ReasonCode::HttpStatus: {
            Outcome unreadable = Outcome::Unreadable(ReasonCode::WebFailed);
            unreadable.reasonDetail = result.errorText;
            co_return std::move(unreadable).From(DecidedBy::Web, reportHost);
        }
        case ReasonCode::Redirects:
            co_return Outcome::Unreadable(ReasonCode::Redirects).From(DecidedBy::Web, reportHost);
        default:
            break;
        }
        co_return Outcome::Unreachable(ReasonCode::WebFailed, result.errorText).From(DecidedBy::Web, reportHost);
    }
    std::string &body = result.reply.body;
    if (IsBlank(body))
        co_return Outcome::Unreachable(ReasonCode::WebEmpty).From(DecidedBy::Web, reportHost);
    // The report mirrors the registry's answer; a page that merely echoes
    // the name (a challenge, a "Page Not Found") proves nothing.
    AsciiLowerInPlace(body);
    if (ReportSaysNoMatch(body, AsciiLower(domainName)))
        co_return Outcome::Free().From(DecidedBy::Web, reportHost);
    if (ReportHoldsRecordOf(body, domainName))
        co_return Outcome::Taken().From(DecidedBy::Web, reportHost);
    co_return Outcome::Unreadable(ReasonCode::Unreadable).From(DecidedBy::Web, reportHost);
}

Outcome QueryWebWhois(TWebClient &client, const std::string &domainName, const std::string &reportHost)
{
    const std::optional<Outcome> outcome = client.Run<Outcome>(
        [&](TWebTransfers &transfers) { return AskWebWhois(transfers, client, domainName, reportHost); });
    return outcome ? *outcome : Outcome::Unreachable(ReasonCode::WebFailed, "cancelled");
}
