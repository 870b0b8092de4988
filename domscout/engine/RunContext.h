#pragma once

#include "checkers/DecidedBy.h"
#include "checkers/DnsCheck.h"
#include "checkers/WhoisServer.h"
#include "engine/RouteProofs.h"
#include "engine/RunConfig.h"
#include "engine/Scheduler.h"

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TCandidateSource;
class TScheduler;
class TResultStore;
class TZoneSet;

// What the workers of one run share. Everything here is fixed when the run
// starts; the source and the store have their own locks.
struct TRunContext {
    RunConfig config;
    // The whois servers of each chosen extension.
    std::map<std::string, std::vector<TWhoisServer>> whoisServers;
    // How each chosen extension is asked: the methods in order (RDAP,
    // whois; the second is the fallback) and the RDAP base address.
    struct Route {
        std::vector<DecidedBy> methods;
        std::string rdapBase;
        // A port-43 free is confirmed by the web report (com, net).
        bool webConfirm = false;
        // What each route of the extension proves itself on.
        TCanaries canaries;
    };
    std::map<std::string, Route> routes;
    std::shared_ptr<TResolver> resolver;
    // The fast check's redirect addresses of each extension (a resolver's
    // made-up answers, an extension's wildcard), found by a probe beside the
    // run; past the deadline a worker goes on without them.
    std::shared_future<std::map<std::string, std::vector<std::string>>> redirectAddresses;
    std::chrono::steady_clock::time_point redirectDeadline;
    TCandidateSource *source = nullptr;
    std::unique_ptr<TScheduler> scheduler;
    // The zone files that decide registered names without a query; null
    // when none may.
    std::shared_ptr<const TZoneSet> zones;
    TResultStore *results = nullptr;
    // Which routes have proved themselves on their canaries.
    std::unique_ptr<TRouteProofs> proofs = std::make_unique<TRouteProofs>();
};
