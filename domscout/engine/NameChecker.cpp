#include "engine/NameChecker.h"

#include "checkers/RdapQuery.h"
#include "checkers/WhoisQuery.h"
#include "engine/ResultStore.h"
#include "engine/RunContext.h"

#include <algorithm>
#include <future>

namespace {

using Clock = std::chrono::steady_clock;

// The fast check's wait for the redirect probe looks again this often.
constexpr auto kRedirectWaitStep = std::chrono::milliseconds(20);

} // namespace

TNameChecker::TNameChecker(TEventLoop &loop, const TRunContext &run)
    : loop_(loop), run_(run), webReportHost_(run.config.WebReportHost())
{
    SetUpRdapClient(rdapSettings_, run.config.proxy, run.config.whoisConnectTimeoutMs, run.config.whoisQueryTimeoutMs);
    rdapSettings_.CaFile = run.config.caFile;
    SetUpWebWhoisClient(webReportSettings_, run.config.proxy);
    webReportSettings_.TimeoutMs = run.config.webTimeoutMs;
    // A report that trickles a byte now and then is as good as none.
    webReportSettings_.TotalTimeoutMs = run.config.webTimeoutMs;
    webReportSettings_.CaFile = run.config.caFile;
}

TWebTransfers &TNameChecker::Transfers()
{
    if (!transfers_)
        transfers_ = std::make_unique<TWebTransfers>(loop_);
    return *transfers_;
}

void TNameChecker::NameTheRegistryNotAsked(TDecidedName &name, JobStage stage) const
{
    // Paused or down: the record names the route and server its name was
    // waiting for.
    switch (stage) {
    case JobStage::Registry:
        break;
    case JobStage::WebReport:
        name.method = DecidedBy::Web;
        name.server = webReportHost_;
        return;
    }
    const auto route = run_.routes.find(name.ext);
    if (route == run_.routes.end() || route->second.methods.empty())
        return;
    name.method = route->second.methods.front();
    if (name.method == DecidedBy::Rdap) {
        name.server = route->second.rdapBase;
    } else if (const auto servers = run_.whoisServers.find(name.ext);
               servers != run_.whoisServers.end() && !servers->second.empty()) {
        name.server = servers->second.front().address;
    }
}

bool TNameChecker::NeedsWebReport(const std::string &ext, const Outcome &outcome) const
{
    const auto route = run_.routes.find(ext);
    return outcome.verdict == Verdict::Free && outcome.method == DecidedBy::Whois && route != run_.routes.end()
        && route->second.webConfirm;
}

Task<Outcome> TNameChecker::Check(std::string domainName, std::string ext, bool lastTry, JobStage stage)
{
    switch (stage) {
    case JobStage::Registry:
        break;
    case JobStage::WebReport:
        co_return co_await ConfirmOnTheWeb(domainName, ext);
    }
    if (co_await DecidedByDns(domainName, ext))
        co_return Outcome::Taken().From(DecidedBy::Dns, {});
    const auto route = run_.routes.find(ext);
    if (route == run_.routes.end() || route->second.methods.empty())
        co_return Outcome::Unknown(ReasonCode::NoRdap);
    const std::vector<DecidedBy> &methods = route->second.methods;
    Outcome outcome = co_await Ask(methods.front(), domainName, ext);
    // The other method gets its turn when the first stays undecided: at
    // once when asking it again would not help, else on the last try.
    if (methods.size() > 1 && outcome.verdict == Verdict::Unknown && (!outcome.MayPass() || lastTry)
        && !loop_.Cancelled())
        outcome = co_await Ask(methods[1], domainName, ext);
    co_return outcome;
}

std::string TNameChecker::ProofKey(const std::string &ext, DecidedBy route)
{
    return ext + "/" + std::string(DecidedByText(route));
}

Task<TRouteProofs::Result> TNameChecker::Prove(
    const std::string &ext, DecidedBy route, const std::string &routeText, TRouteProofs::AskOn ask)
{
    const TRouteProofs::Result proof = co_await run_.proofs->EnsureOn(loop_, ProofKey(ext, route), routeText,
        run_.routes.at(ext).canaries, run_.scheduler->Recoveries(ext), std::move(ask));
    co_return proof;
}

bool TNameChecker::ProvenNow(const std::string &ext, DecidedBy route) const
{
    return run_.routes.at(ext).canaries.off
        || run_.proofs->ProvenNow(ProofKey(ext, route), run_.scheduler->Recoveries(ext));
}

Task<Outcome> TNameChecker::Ask(DecidedBy method, std::string domainName, std::string ext)
{
    if (ProvenNow(ext, method))
        co_return co_await AskRoute(method, domainName, ext);
    // The route's own answer: a whois canary is not confirmed on the web.
    // Named, never written inside a co_await (see ExchangeWhois).
    TRouteProofs::AskOn askCanary
        = [this, method, ext](const std::string &canary) { return AskRoute(method, canary, ext); };
    const TRouteProofs::Result proof = co_await Prove(ext, method, RouteText(method), std::move(askCanary));
    if (proof.standing != TRouteProofs::Standing::Proven) {
        Outcome outcome = proof.outcome;
        outcome.method = method;
        co_return outcome;
    }
    co_return co_await AskRoute(method, domainName, ext);
}

Task<Outcome> TNameChecker::AskRoute(DecidedBy method, std::string domainName, std::string ext)
{
    // A port-43 free of com and net goes on to the web report (see
    // NeedsWebReport); when that fails the name stays undecided, never free.
    switch (method) {
    case DecidedBy::Rdap:
        co_return co_await CheckRdap(domainName, ext);
    case DecidedBy::Whois:
        co_return co_await CheckWhois(domainName, ext);
    case DecidedBy::None:
    case DecidedBy::Dns:
    case DecidedBy::Web:
    case DecidedBy::Zone:
        break;
    }
    // No run plan makes an extension's route of these: the web report
    // confirms, the DNS check and zone files decide before any route.
    co_return Outcome::Unknown(ReasonCode::NoServer).From(method, {});
}

std::string TNameChecker::RouteText(DecidedBy method)
{
    switch (method) {
    case DecidedBy::Rdap:
        return "RDAP";
    case DecidedBy::Web:
        return "web";
    case DecidedBy::Whois:
    case DecidedBy::None:
    case DecidedBy::Dns:
    case DecidedBy::Zone:
        break;
    }
    return std::string(DecidedByText(method));
}

Task<Outcome> TNameChecker::ConfirmOnTheWeb(std::string domainName, std::string ext)
{
    if (ProvenNow(ext, DecidedBy::Web))
        co_return co_await AskWebWhois(Transfers(), webReportSettings_, domainName, webReportHost_);
    TRouteProofs::AskOn askCanary = [this](const std::string &canary) {
        return AskWebWhois(Transfers(), webReportSettings_, canary, webReportHost_);
    };
    const TRouteProofs::Result proof
        = co_await Prove(ext, DecidedBy::Web, RouteText(DecidedBy::Web), std::move(askCanary));
    if (proof.standing != TRouteProofs::Standing::Proven) {
        Outcome outcome = proof.outcome;
        outcome.method = DecidedBy::Web;
        co_return outcome;
    }
    co_return co_await AskWebWhois(Transfers(), webReportSettings_, domainName, webReportHost_);
}

Task<Outcome> TNameChecker::CheckRdap(std::string domainName, std::string ext)
{
    co_return co_await AskRdap(Transfers(), rdapSettings_, run_.routes.at(ext).rdapBase, domainName);
}

Task<bool> TNameChecker::DecidedByDns(std::string domainName, std::string ext)
{
    if (!run_.config.fastDns)
        co_return false;
    // An address from the redirect list counts as no answer at all: it is
    // what the resolver gives for names that do not exist.
    const auto probed
        = [this] { return run_.redirectAddresses.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    while (!probed() && Clock::now() <= run_.redirectDeadline) {
        if (co_await loop_.SleepUntil(Clock::now() + kRedirectWaitStep) == TEventLoop::Wake::Cancelled)
            co_return false;
    }
    std::vector<std::string> redirects;
    if (probed()) {
        const auto &byExtension = run_.redirectAddresses.get();
        if (const auto found = byExtension.find(ext); found != byExtension.end())
            redirects = found->second;
    }
    // Lookups block: they run elsewhere, and a lookup cannot be cut, so
    // after a stop no further one starts.
    auto lookUp
        = [resolver = run_.resolver, redirects = std::move(redirects), domainName, stopped = loop_.CancelFlag()] {
              const auto resolvesForReal = [&](const std::string &name) {
                  std::string address;
                  return ResolveAddress(*resolver, name, address)
                      && std::find(redirects.begin(), redirects.end(), address) == redirects.end();
              };
              return resolvesForReal(domainName) || (!*stopped && resolvesForReal("www." + domainName));
          };
    const std::optional<bool> resolves = co_await loop_.Elsewhere(std::move(lookUp));
    co_return resolves.value_or(false);
}

Task<Outcome> TNameChecker::CheckWhois(std::string domainName, std::string ext)
{
    const auto found = run_.whoisServers.find(ext);
    if (found == run_.whoisServers.end())
        co_return Outcome::Unknown(ReasonCode::NoServer).From(DecidedBy::Whois, {});
    TWhoisTarget timeouts;
    timeouts.connectTimeoutMs = run_.config.whoisConnectTimeoutMs;
    timeouts.idleTimeoutMs = run_.config.whoisIdleTimeoutMs;
    timeouts.queryTimeoutMs = run_.config.whoisQueryTimeoutMs;
    co_return co_await AskWhois(loop_, found->second, domainName, timeouts);
}
