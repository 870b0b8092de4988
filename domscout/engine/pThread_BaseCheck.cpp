#include "engine/pThread_BaseCheck.h"

#include "checkers/TextTools.h"
#include "checkers/WhoisQuery.h"
#include "engine/CandidateSource.h"
#include "engine/MainThreadDispatcher.h"
#include "engine/ResultStore.h"
#include "engine/RunContext.h"

#include <algorithm>
#include <memory>

TThread_BaseCheck::TThread_BaseCheck(
    std::shared_ptr<const TRunContext> run, TMainThreadDispatcher &dispatcher, TerminateEvent onTerminate)
    : run_(std::move(run)), dispatcher_(dispatcher), onTerminate_(std::move(onTerminate))
{
    thread_ = std::thread([this] { Execute(); });
}

TThread_BaseCheck::~TThread_BaseCheck()
{
    StopCheck();
    if (thread_.joinable())
        thread_.join();
}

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
    try {
        std::string label;
        while (!Stopped && run_->source->Next(label)) {
            for (const std::string &ext : run_->config.extensions) {
                if (Stopped)
                    break;
                TCheckedName name;
                name.domainName = label + "." + ext;
                name.labelLength = static_cast<int32_t>(label.size());
                name.ext = ext;
                const RegStatus status = Check(name);
                if (Stopped)
                    break; // cut short by the stop: no verdict to file
                name.free = status == RegStatus::Unregistered;
                name.checkedAt = std::chrono::system_clock::now();
                run_->results->Add(std::move(name));
            }
        }
    } catch (...) {
        // An error ends this worker only; its end notice still runs.
    }
    finished_ = true;
    dispatcher_.Post([this] {
        if (onTerminate_)
            onTerminate_(this);
    });
}

RegStatus TThread_BaseCheck::Check(TCheckedName &name)
{
    if (DecidedByDns(name.domainName)) {
        name.method = "dns";
        return RegStatus::Registered;
    }
    return CheckWhois(name);
}

bool TThread_BaseCheck::DecidedByDns(const std::string &domainName)
{
    if (!run_->config.fastDns)
        return false;
    // An address from the redirect list counts as no answer at all: it is
    // what the resolver gives for names that do not exist.
    static const std::vector<std::string> kNone;
    while (run_->redirectAddresses.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (Stopped)
            return false;
        if (std::chrono::steady_clock::now() > run_->redirectDeadline)
            break;
    }
    const bool probed = run_->redirectAddresses.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    const std::vector<std::string> &redirects = probed ? run_->redirectAddresses.get() : kNone;
    const auto resolvesForReal = [&](const std::string &name) {
        std::string address;
        return ResolveAddress(*run_->resolver, name, address)
            && std::find(redirects.begin(), redirects.end(), address) == redirects.end();
    };
    if (resolvesForReal(domainName))
        return true;
    // A lookup cannot be cut: after a stop no further one starts.
    return !Stopped && resolvesForReal("www." + domainName);
}

RegStatus TThread_BaseCheck::CheckWhois(TCheckedName &name)
{
    name.method = "whois";
    const auto found = run_->whoisServers.find(name.ext);
    if (found == run_->whoisServers.end() || found->second.empty() || IsBlank(found->second.front().address)
        || IsBlank(found->second.front().token))
        return RegStatus::Unknown;

    bool registered = true;
    {
        auto client = std::make_unique<TWhoisClient>();
        SetClient(WhoisClient, client.get());
        try {
            registered = QueryWhois(*client, found->second, name.domainName, &name.server);
            if (!registered && (name.ext == "com" || name.ext == "net")) {
                name.method = "web";
                registered = CheckWebWhois(name.domainName);
            }
        } catch (...) {
            registered = true;
        }
        SetClient(WhoisClient, static_cast<TWhoisClient *>(nullptr));
    }
    return registered ? RegStatus::Registered : RegStatus::Unregistered;
}

bool TThread_BaseCheck::CheckWebWhois(const std::string &domainName)
{
    auto client = std::make_unique<TWebClient>();
    SetUpWebWhoisClient(*client, run_->config.proxy);
    client->TimeoutMs = run_->config.webTimeoutMs;
    SetClient(WebClient, client.get());
    bool registered = false;
    try {
        registered = QueryWebWhois(*client, domainName,
            run_->config.webWhoisHost.empty() ? std::string(kWebWhoisReportHost) : run_->config.webWhoisHost);
    } catch (...) {
        registered = false;
    }
    SetClient(WebClient, static_cast<TWebClient *>(nullptr));
    return registered;
}
