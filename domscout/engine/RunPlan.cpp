/*
 * Works out, extension by extension, which servers and methods a run may use and what each route
 * proves itself on. Unusable servers and addresses are dropped first and the methods chosen
 * afterwards, because the choice depends on what is left. An entry that is dropped leaves a line
 * in the plan's problems, and planning goes on with the rest.
 */
#include "engine/RunPlan.h"

#include "checkers/RdapBootstrap.h"
#include "engine/RouteProofs.h"
#include "settings/IniFile.h"
#include "settings/WhoisTable.h"
#include "util/TextTools.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>

namespace {

// A host or domain name as whois.ini may write one: no blank or control
// character inside (each would reach a query line or a terminal as it is).
bool IsPlainHostText(std::string_view text)
{
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a signed char would make the bytes of UTF-8 letters (0x80 and up)
        // negative, and they would count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Extensions whose port-43 free the web report confirms.
bool ConfirmedOnTheWeb(const std::string &ext)
{
    return ext == "com" || ext == "net";
}

} // namespace

TRunPlan PlanRun(const std::vector<std::string> &extensions, CheckMethod method, const TIniFile &whoisTable,
    const TRdapBootstrap &bootstrap)
{
    TRunPlan plan;
    for (const std::string &ext : extensions) {
        // An entry without a server or a free phrase could decide nothing:
        // it is left out and named, instead of filing names as undecided.
        const QString section = QString::fromStdString(EscapeControls(ext, true));
        for (const TWhoisKeyRange &range : OutOfRangeKeys(whoisTable, ext))
            plan.problems.push_back(QCoreApplication::translate("SearchControl", "[%1] %2 应为 %3 到 %4 之间的整数")
                                        .arg(section, QLatin1String(range.key))
                                        .arg(range.least)
                                        .arg(range.most));
        std::vector<TWhoisServer> servers = WhoisServersOf(whoisTable, ext);
        // The servers are judged before any is erased, so the numbers in the messages are still
        // the positions in the list as read.
        for (size_t index = 0; index < servers.size(); ++index) {
            if (!IsBlank(servers[index].address) && !IsPlainHostText(servers[index].address)) {
                plan.problems.push_back(
                    QCoreApplication::translate("SearchControl", "[%1] whois_%2 不是有效的服务器地址")
                        .arg(section)
                        .arg(index));
                // The emptied address makes the erase below drop this server.
                servers[index].address.clear();
            } else if (IsBlank(servers[index].address))
                plan.problems.push_back(QCoreApplication::translate("SearchControl", "[%1] whois_%2 没有设置服务器")
                                            .arg(section)
                                            .arg(index));
            else if (servers[index].token.empty())
                plan.problems.push_back(
                    QCoreApplication::translate("SearchControl", "[%1] token_%2 没有设置").arg(section).arg(index));
        }
        std::erase_if(
            servers, [](const TWhoisServer &server) { return IsBlank(server.address) || server.token.empty(); });
        TRunContext::Route &route = plan.routes[ext];
        route.rdapBase = RdapBaseOf(whoisTable, ext, bootstrap);
        if (!route.rdapBase.empty() && !IsPlainHostText(route.rdapBase)) {
            plan.problems.push_back(
                QCoreApplication::translate("SearchControl", "[%1] rdap 不是有效的地址").arg(section));
            // Once cleared, the address counts as no RDAP service in the choice below.
            route.rdapBase.clear();
        }
        // A method asked for the whole run wins over the extension's own.
        const CheckMethod chosen = method != CheckMethod::Auto ? method : MethodOf(whoisTable, ext);
        if (chosen != CheckMethod::Whois && !route.rdapBase.empty())
            route.methods.push_back(DecidedBy::Rdap);
        // Under Auto, a service with a server gives RDAP then whois, a service alone gives RDAP,
        // and neither gives whois. When only RDAP is allowed and there is no address, the list
        // stays empty, hence the check before front().
        if (chosen != CheckMethod::Rdap && (!servers.empty() || route.methods.empty()))
            route.methods.push_back(DecidedBy::Whois); // without a server: the "not set up" outcome
        // Only the host is kept, so base addresses that differ just in their path share one
        // budget.
        if (!route.methods.empty() && route.methods.front() == DecidedBy::Rdap)
            plan.services[ext] = QUrl(QString::fromStdString(route.rdapBase)).host().toStdString();
        route.webConfirm = ConfirmedOnTheWeb(ext);
        std::string canary = CanaryOf(whoisTable, ext);
        if (!canary.empty() && AsciiLower(canary) != kCanaryNone && !IsPlainHostText(canary)) {
            plan.problems.push_back(
                QCoreApplication::translate("SearchControl", "[%1] canary 不是有效的域名，改用默认的已注册域名")
                    .arg(section));
            canary.clear();
        }
        // With canary=none, `registered` ends up holding that word and not a domain name, so `off`
        // has to be looked at first.
        route.canaries.off = AsciiLower(canary) == kCanaryNone;
        route.canaries.registered = canary.empty() ? RegisteredCanaryName(ext) : AsciiLower(canary);
        route.canaries.freeUnder = ext;
        // Moved only here, because the choice of methods above still reads the list.
        plan.whoisServers[ext] = std::move(servers);
        plan.limits[ext] = WhoisLimitsOf(whoisTable, ext);
    }
    return plan;
}
