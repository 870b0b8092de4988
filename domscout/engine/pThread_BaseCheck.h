#pragma once

#include "checkers/Outcome.h"
#include "engine/RouteProofs.h"
#include "engine/pUnit_Const.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TMainThreadDispatcher;
class TWebClient;
class TWhoisClient;
struct TCheckedName;
struct TRunContext;

// A check worker: takes base labels from the run's candidate source, checks
// each with every chosen extension and hands every decided name to the
// result store, all from its own thread. Only its end notice is queued to
// the main thread, once its loop has returned. A name in flight when the
// worker is stopped is not handed over: nothing decided it.
class TThread_BaseCheck {
public:
    using TerminateEvent = std::function<void(TThread_BaseCheck *)>;

    // Starts running at once.
    TThread_BaseCheck(
        std::shared_ptr<const TRunContext> run, TMainThreadDispatcher &dispatcher, TerminateEvent onTerminate);
    // Waits for the thread; call it after the end notice has run.
    ~TThread_BaseCheck();
    TThread_BaseCheck(const TThread_BaseCheck &) = delete;
    TThread_BaseCheck &operator=(const TThread_BaseCheck &) = delete;

    // Any thread: ends the loop and cuts the whois or web exchange under way.
    void StopCheck();
    // True once the loop has returned (any thread).
    bool Finished() const { return finished_; }

private:
    void Execute();
    // Decides one name: its outcome; method and server of `name` are set.
    // `lastTry`: the scheduler will not give the name again, so an
    // extension's second method is its last chance in this try.
    Outcome Check(TCheckedName &name, bool lastTry);
    // Method and server of a name handed out undecided without a query.
    void NameTheRegistryNotAsked(TCheckedName &name) const;
    // Asks the extension's route `method` once it has proved itself on its
    // canaries; a broken route decides nothing.
    Outcome Ask(const std::string &method, TCheckedName &name);
    // The route's answer alone, for a name or a canary.
    Outcome AskRoute(const std::string &method, TCheckedName &name);
    // The proof of one of the extension's routes, asked through `ask`.
    TRouteProofs::Result Prove(const std::string &ext, const std::string &route, const std::string &routeText,
        const std::function<Outcome(const std::string &)> &ask);
    Outcome CheckRdap(TCheckedName &name);
    bool DecidedByDns(const std::string &domainName, const std::string &ext);
    Outcome CheckWhois(TCheckedName &name);
    Outcome ConfirmOnTheWeb(TCheckedName &name);
    Outcome CheckWebWhois(const std::string &domainName);

    // Puts a client into its slot, or empties the slot (nullptr). A client
    // put in after StopCheck is marked and cut at once.
    template <typename Client> void SetClient(Client *&slot, Client *client);

    std::shared_ptr<const TRunContext> run_;
    TMainThreadDispatcher &dispatcher_;
    TerminateEvent onTerminate_;
    std::unique_ptr<TWebClient> rdapClient_; // kept from name to name
    // Client slots: present only while a check runs. Guarded by ClientLock.
    TWebClient *WebClient = nullptr;
    TWhoisClient *WhoisClient = nullptr;
    std::atomic<bool> Stopped{false};
    std::mutex ClientLock;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
