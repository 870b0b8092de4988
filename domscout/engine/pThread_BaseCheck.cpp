/*
 * Checks domain names on a worker thread of its own. Execute takes jobs from the scheduler, has
 * Check decide those not yet settled, and adds a record to the results once the scheduler counts a
 * job as finished. Check tries DNS, then up to two methods through Ask, which uses a route only
 * after Prove has tested it with canary names; AskRoute may add a web confirmation. StopCheck sets
 * Stopped and disconnects the client registered through SetClient, both under ClientLock.
 */
#include "engine/pThread_BaseCheck.h"

#include "checkers/RdapQuery.h"
#include "checkers/TextTools.h"
#include "checkers/WhoisQuery.h"
#include "engine/CandidateSource.h"
#include "engine/MainThreadDispatcher.h"
#include "engine/ResultStore.h"
#include "engine/RunContext.h"
#include "engine/ZoneSet.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kWorkerNiceness = 5;

} // namespace

TThread_BaseCheck::TThread_BaseCheck(
    std::shared_ptr<const TRunContext> run, TMainThreadDispatcher &dispatcher, TerminateEvent onTerminate)
    : run_(std::move(run)), dispatcher_(dispatcher), onTerminate_(std::move(onTerminate))
{
    // Started in the body, after the members that Execute reads are set.
    thread_ = std::thread([this] { Execute(); });
}

TThread_BaseCheck::~TThread_BaseCheck()
{
    // Stops first, so that the join need not wait for a running query to reach its timeout.
    StopCheck();
    if (thread_.joinable())
        thread_.join();
}

// Makes the client in use reachable for StopCheck; a null client takes it back. A stop that came
// between creating the client and registering it found nothing to disconnect, so that is made up
// for here under the same lock.
template <typename Client> void TThread_BaseCheck::SetClient(Client *&slot, Client *client)
{
    std::lock_guard guard(ClientLock);
    slot = client;
    if (client && Stopped) {
        client->Tag = 1;
        client->Disconnect();
    }
}

void TThread_BaseCheck::StopCheck()
{
    std::lock_guard guard(ClientLock);
    Stopped = true;
    if (WebClient) {
        WebClient->Tag = 1;
        WebClient->Disconnect();
    }
    if (WhoisClient) {
        WhoisClient->Tag = 1;
        WhoisClient->Disconnect();
    }
}

void TThread_BaseCheck::Execute()
{
    // Below the thread that draws the window: with hundreds of queries in
    // flight on a busy machine, the window still gets its turn at once.
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    // A niceness of -1 looks the same as the error value, so only errno tells them apart. On Linux
    // a thread id here changes that thread alone. A niceness of 0 becomes 5; 17 is held at 19, the
    // highest.
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), std::min(niceness + kWorkerNiceness, 19));
    try {
        std::optional<TJob> job = run_->scheduler->Next();
        while (job) {
            TCheckedName name;
            name.domainName = job->label + "." + job->ext;
            name.labelLength = static_cast<int32_t>(job->label.size());
            name.ext = job->ext;
            // The sum counts the try now being made: with maxTries 3 and tries 2 this is the last
            // one. A job that arrives settled takes its outcome as it is and sends no query.
            const Outcome outcome = job->settled ? *job->settled : Check(name, job->tries + 1 >= run_->config.maxTries);
            if (Stopped) {
                run_->scheduler->Abandon(*job); // cut short by the stop: nothing decided it
                break;
            }
            if (!run_->scheduler->Finish(*job, outcome)) {
                job = run_->scheduler->Next(); // this one comes back later
                continue;
            }
            // The record names what settled the job; its server is then the zone source, or empty
            // without zones.
            if (job->settled && !job->settledBy.empty()) {
                name.method = job->settledBy;
                name.server = run_->zones ? run_->zones->SourceOf(job->ext) : std::string();
            } else if (job->settled) {
                NameTheRegistryNotAsked(name);
            }
            name.verdict = outcome.verdict;
            name.reasonCode = outcome.reasonCode;
            name.reason = outcome.Reason();
            name.expiryDate = outcome.expiryDate;
            name.tries = job->tries;
            name.checkedAt = std::chrono::system_clock::now();
            run_->results->Add(std::move(name));
            // Called after the record is added, so the scheduler is told of the report only once
            // the result is in the store.
            job = run_->scheduler->ReportedThenNext(*job);
        }
    } catch (...) {
        // An error ends this worker only; its end notice still runs.
    }
    // Set before the notice is posted, so the handler finds it true. The notice carries this
    // pointer, so the worker must still exist when it runs.
    finished_ = true;
    dispatcher_.Post([this] {
        if (onTerminate_)
            onTerminate_(this);
    });
}

// Takes the first method of the route, the one Check would have asked first. Without a route both
// fields stay as they were; without whois servers only the method is filled in.
void TThread_BaseCheck::NameTheRegistryNotAsked(TCheckedName &name) const
{
    // Paused or down: the record names the route and server its name was
    // waiting for.
    const auto route = run_->routes.find(name.ext);
    if (route == run_->routes.end() || route->second.methods.empty())
        return;
    name.method = route->second.methods.front();
    if (name.method == "rdap") {
        name.server = route->second.rdapBase;
    } else if (const auto servers = run_->whoisServers.find(name.ext);
               servers != run_->whoisServers.end() && !servers->second.empty()) {
        name.server = servers->second.front().address;
    }
}

// An address in DNS settles a name as taken, but a missing one proves nothing, so then the route
// is asked. With rdap then whois and maxTries 3, an RDAP outcome that is unknown but passing is
// returned as it is on the first two tries, and whois is asked on the third.
Outcome TThread_BaseCheck::Check(TCheckedName &name, bool lastTry)
{
    if (DecidedByDns(name.domainName, name.ext)) {
        name.method = "dns";
        return Outcome::Taken();
    }
    const auto route = run_->routes.find(name.ext);
    if (route == run_->routes.end() || route->second.methods.empty())
        return Outcome::Unknown(ReasonCode::NoRdap);
    const std::vector<std::string> &methods = route->second.methods;
    Outcome outcome = Ask(methods.front(), name);
    // The other method gets its turn when the first stays undecided: at
    // once when asking it again would not help, else on the last try.
    if (methods.size() > 1 && outcome.verdict == Verdict::Unknown && (!outcome.passing || lastTry) && !Stopped)
        outcome = Ask(methods[1], name);
    return outcome;
}

// The key joins extension and route, such as "com/whois", so each route of an extension is proved
// on its own. The extension must have a route, as at() throws otherwise; Check has made sure of it
// before.
TRouteProofs::Result TThread_BaseCheck::Prove(const std::string &ext, const std::string &route,
    const std::string &routeText, const std::function<Outcome(const std::string &)> &ask)
{
    const TCanaries &canaries = run_->routes.at(ext).canaries;
    return run_->proofs->Ensure(
        ext + "/" + route, routeText, canaries, run_->scheduler->Recoveries(ext), ask, Stopped);
}

Outcome TThread_BaseCheck::Ask(const std::string &method, TCheckedName &name)
{
    const TRouteProofs::Result proof
        = Prove(name.ext, method, method == "rdap" ? "RDAP" : "whois", [&](const std::string &canary) {
              // A copy, so that the canary's name, method and server do not end up in the record
              // of the real name.
              TCheckedName probe = name;
              probe.domainName = canary;
              return method == "rdap" ? CheckRdap(probe) : CheckWhois(probe);
          });
    if (proof.standing != TRouteProofs::Standing::Proven) {
        name.method = method;
        return proof.outcome;
    }
    return AskRoute(method, name);
}

Outcome TThread_BaseCheck::AskRoute(const std::string &method, TCheckedName &name)
{
    if (method == "rdap")
        return CheckRdap(name);
    const Outcome outcome = CheckWhois(name);
    // The web report confirms a port-43 free for com and net; it can turn it
    // into taken, and when it fails the name stays undecided, never free.
    if (outcome.verdict == Verdict::Free && run_->routes.at(name.ext).webConfirm)
        return ConfirmOnTheWeb(name);
    return outcome;
}

// The web route needs a proof of its own, apart from the one for whois. If it is not proven, the
// proof's outcome replaces the free answer. The server field keeps what the whois query left
// there.
Outcome TThread_BaseCheck::ConfirmOnTheWeb(TCheckedName &name)
{
    name.method = "web";
    const TRouteProofs::Result proof
        = Prove(name.ext, "web", "web", [this](const std::string &canary) { return CheckWebWhois(canary); });
    if (proof.standing != TRouteProofs::Standing::Proven)
        return proof.outcome;
    return CheckWebWhois(name.domainName);
}

Outcome TThread_BaseCheck::CheckRdap(TCheckedName &name)
{
    name.method = "rdap";
    name.server = run_->routes.at(name.ext).rdapBase;
    try {
        // One client for the worker's whole run: its connections to the
        // services stay open between names, so a name costs no handshake.
        if (!rdapClient_) {
            rdapClient_ = std::make_unique<TWebClient>();
            SetUpRdapClient(*rdapClient_, run_->config.proxy, run_->config.whoisConnectTimeoutMs,
                run_->config.whoisQueryTimeoutMs);
            rdapClient_->CaFile = run_->config.caFile;
        }
    } catch (const std::exception &) {
        return Outcome::Passing(ReasonCode::NoResources);
    }
    // Registered only for the time of the query; between names StopCheck finds no web client,
    // while the client itself lives on in rdapClient_.
    SetClient(WebClient, rdapClient_.get());
    Outcome outcome = QueryRdap(*rdapClient_, name.server, name.domainName);
    // The cast is needed, as the template cannot deduce Client from a bare nullptr.
    SetClient(WebClient, static_cast<TWebClient *>(nullptr));
    return outcome;
}

bool TThread_BaseCheck::DecidedByDns(const std::string &domainName, const std::string &ext)
{
    if (!run_->config.fastDns)
        return false;
    // An address from the redirect list counts as no answer at all: it is
    // what the resolver gives for names that do not exist.
    static const std::vector<std::string> kNone;
    // Waits in slices of 20 ms, so that a stop is noticed during the wait. Past the deadline the
    // check goes on with an empty list, and any address then counts as real.
    while (run_->redirectAddresses.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (Stopped)
            return false;
        if (std::chrono::steady_clock::now() > run_->redirectDeadline)
            break;
    }
    const bool probed = run_->redirectAddresses.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    const std::vector<std::string> *redirects = &kNone;
    if (probed) {
        const auto &byExtension = run_->redirectAddresses.get();
        if (const auto found = byExtension.find(ext); found != byExtension.end())
            redirects = &found->second;
    }
    const auto resolvesForReal = [&](const std::string &name) {
        std::string address;
        return ResolveAddress(*run_->resolver, name, address)
            && std::find(redirects->begin(), redirects->end(), address) == redirects->end();
    };
    if (resolvesForReal(domainName))
        return true;
    // A lookup cannot be cut: after a stop no further one starts.
    return !Stopped && resolvesForReal("www." + domainName);
}

Outcome TThread_BaseCheck::CheckWhois(TCheckedName &name)
{
    name.method = "whois";
    const auto found = run_->whoisServers.find(name.ext);
    if (found == run_->whoisServers.end())
        return Outcome::Unknown(ReasonCode::NoServer);
    Outcome outcome;
    try {
        // A new client for each query, as a whois server closes the connection after its answer.
        auto client = std::make_unique<TWhoisClient>();
        client->ConnectTimeoutMs = run_->config.whoisConnectTimeoutMs;
        client->IdleTimeoutMs = run_->config.whoisIdleTimeoutMs;
        client->QueryTimeoutMs = run_->config.whoisQueryTimeoutMs;
        SetClient(WhoisClient, client.get());
        outcome = QueryWhois(*client, found->second, name.domainName, &name.server);
        SetClient(WhoisClient, static_cast<TWhoisClient *>(nullptr));
    } catch (const std::exception &) {
        // No descriptor or memory for a client: this name only, the worker goes on.
        SetClient(WhoisClient, static_cast<TWhoisClient *>(nullptr));
        return Outcome::Passing(ReasonCode::NoResources);
    }
    return outcome;
}

// Takes a bare name and leaves the record alone, so it serves canaries and real names alike. A
// host in the run's settings replaces the built-in report host.
Outcome TThread_BaseCheck::CheckWebWhois(const std::string &domainName)
{
    try {
        auto client = std::make_unique<TWebClient>();
        SetUpWebWhoisClient(*client, run_->config.proxy);
        client->TimeoutMs = run_->config.webTimeoutMs;
        client->CaFile = run_->config.caFile;
        SetClient(WebClient, client.get());
        Outcome outcome = QueryWebWhois(*client, domainName,
            run_->config.webWhoisHost.empty() ? std::string(kWebWhoisReportHost) : run_->config.webWhoisHost);
        SetClient(WebClient, static_cast<TWebClient *>(nullptr));
        return outcome;
    } catch (const std::exception &) {
        SetClient(WebClient, static_cast<TWebClient *>(nullptr));
        return Outcome::Passing(ReasonCode::NoResources);
    }
}
