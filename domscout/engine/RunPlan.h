#pragma once

#include "checkers/WhoisServer.h"
#include "engine/RegistryBudget.h"
#include "engine/RunContext.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

class TIniFile;
class TRdapBootstrap;

// How a run asks each of its extensions, worked out before it starts.
struct TRunPlan {
    std::map<std::string, TRunContext::Route> routes;
    // The whois servers of each extension that can decide anything.
    std::map<std::string, std::vector<TWhoisServer>> whoisServers;
    std::map<std::string, TServerLimits> limits;
    // Extensions asked first through an RDAP service: its host, which the
    // extensions that share it share a budget under.
    std::map<std::string, std::string> services;
    // The whois table's entries the run goes without: "[cn] whois_1 没有设置服务器".
    std::vector<QString> problems;
};

// The plan for `extensions` (lower case) under `method` (Auto: each
// extension's own), from the whois table and the RDAP bootstrap:
// - RDAP first where a service is known (unless whois is asked for), whois
//   after it as the fallback (unless RDAP is asked for); an extension with
//   neither is asked through whois, which then says it is not set up;
// - a port-43 free of com and net is confirmed by the web report;
// - each route proves itself on the table's canary (or the registry's own
//   site) and a long random name, unless the table says canary=none.
TRunPlan PlanRun(const std::vector<std::string> &extensions, CheckMethod method, const TIniFile &whoisTable,
    const TRdapBootstrap &bootstrap);
