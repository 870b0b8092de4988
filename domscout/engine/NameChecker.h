#pragma once

#include "checkers/DecidedBy.h"
#include "checkers/Outcome.h"
#include "checkers/WebTransfers.h"
#include "engine/RouteProofs.h"
#include "engine/Scheduler.h"
#include "util/EventLoop.h"
#include "util/Task.h"

#include <memory>
#include <string>

struct TDecidedName;
struct TRunContext;

// Asks a run's names on one event loop: the DNS fast check, then the
// extension's routes in turn (RDAP, whois, the web report confirming a
// port-43 free), each once it has proved itself on its canaries. Its web
// requests share the loop's connections. Loop thread only.
class TNameChecker {
public:
    TNameChecker(TEventLoop &loop, const TRunContext &run);

    // Decides one name: its outcome, naming the route that decided it (or
    // was asked last) and the server asked. `lastTry`: the scheduler will
    // not give the name again, so an extension's second method is its last
    // chance in this try. At the web report stage, only the web report
    // is asked.
    Task<Outcome> Check(std::string domainName, std::string ext, bool lastTry, JobStage stage);
    // A port-43 free that the web report is to confirm before it counts.
    bool NeedsWebReport(const std::string &ext, const Outcome &outcome) const;
    // Method and server of a name handed out undecided without a query.
    void NameTheRegistryNotAsked(TDecidedName &name, JobStage stage) const;

private:
    // Asks the extension's route `method` once it has proved itself on its
    // canaries; a broken route decides nothing.
    Task<Outcome> Ask(DecidedBy method, std::string domainName, std::string ext);
    // The route's answer alone, for a name or a canary.
    Task<Outcome> AskRoute(DecidedBy method, std::string domainName, std::string ext);
    // How a route is named in what its proof says: "RDAP", "whois", "web".
    static std::string RouteText(DecidedBy method);
    // What a route's proof is kept under: "com/whois".
    static std::string ProofKey(const std::string &ext, DecidedBy route);
    Task<TRouteProofs::Result> Prove(
        const std::string &ext, DecidedBy route, const std::string &routeText, TRouteProofs::AskOn ask);
    // The extension's route holds without asking anything now.
    bool ProvenNow(const std::string &ext, DecidedBy route) const;
    Task<Outcome> CheckRdap(std::string domainName, std::string ext);
    Task<bool> DecidedByDns(std::string domainName, std::string ext);
    Task<Outcome> CheckWhois(std::string domainName, std::string ext);
    Task<Outcome> ConfirmOnTheWeb(std::string domainName, std::string ext);
    // Made when a web route is first asked: a run of whois alone loads no
    // HTTP or TLS library state.
    TWebTransfers &Transfers();

    TEventLoop &loop_;
    const TRunContext &run_;
    std::unique_ptr<TWebTransfers> transfers_; // see Transfers
    TWebSettings rdapSettings_;
    TWebSettings webReportSettings_;
    std::string webReportHost_;
};
