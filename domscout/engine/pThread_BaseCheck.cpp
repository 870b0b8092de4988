#include "engine/pThread_BaseCheck.h"

#include "checkers/TextTools.h"
#include "checkers/WhoisQuery.h"
#include "engine/MainThreadDispatcher.h"
#include "engine/pDM_Common.h"

#include <algorithm>
#include <memory>

TThread_BaseCheck::TThread_BaseCheck(TDM_Common &dm, TMainThreadDispatcher &dispatcher, TerminateEvent onTerminate)
    : ExtList(dm.Extensions), dm_(dm), dispatcher_(dispatcher), onTerminate_(std::move(onTerminate))
{
    thread_ = std::thread([this] { Execute(); });
}

TThread_BaseCheck::~TThread_BaseCheck()
{
    StopCheck();
    if (thread_.joinable())
        thread_.join();
}

template <typename Client>
void TThread_BaseCheck::SetClient(Client *&slot, Client *client)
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

bool TThread_BaseCheck::RunOnMainThread(void (TThread_BaseCheck::*step)())
{
    return dispatcher_.Call([this, step] { (this->*step)(); });
}

void TThread_BaseCheck::Execute()
{
    try {
        if (RunOnMainThread(&TThread_BaseCheck::NextDomain)) {
            while (HasName && !Stopped) {
                DomainName = BaseLabel + "." + ExtToText(ExtValue);
                if (!DecidedByDns())
                    CheckWhois(ExtValue, DomainName);
                if (!RunOnMainThread(&TThread_BaseCheck::ReportAndNextDomain))
                    break;
            }
        }
    } catch (...) {
        // An error in a step ends this worker only; its end notice still runs.
    }
    finished_ = true;
    dispatcher_.Post([this] {
        if (onTerminate_)
            onTerminate_(this);
    });
}

void TThread_BaseCheck::NextDomain()
{
    if (!BaseLabel.empty() && ExtPos < static_cast<int32_t>(ExtList.size()) - 1) {
        ++ExtPos;
        ExtValue = ExtFromText(ExtList[static_cast<size_t>(ExtPos)]);
        return;
    }
    HasName = dm_.GetNextName(BaseLabel);
    ExtPos = 0;
    ExtValue = ExtList.empty() ? InvalidDomainNameExt : ExtFromText(ExtList.front());
}

void TThread_BaseCheck::ReportResult()
{
    dm_.AddCheckResult(DomainName, StatusText, ExpiryDate, static_cast<int>(BaseLabel.size()));
}

void TThread_BaseCheck::ReportAndNextDomain()
{
    ReportResult();
    if (Stopped)
        HasName = false;
    else
        NextDomain();
}

void TThread_BaseCheck::Report(RegStatus status)
{
    StatusText = StatusTextOf(status);
    ExpiryDate = 0;
}

bool TThread_BaseCheck::DecidedByDns()
{
    if (!dm_.WorkOptions.FastCheck)
        return false;
    // An address from the redirect list counts as no answer at all: it is
    // what the resolver gives for names that do not exist.
    const auto resolvesForReal = [this](const std::string &name) {
        std::string address;
        return ResolveAddress(*dm_.Resolver, name, address)
               && std::find(dm_.RedirectAddresses.begin(), dm_.RedirectAddresses.end(), address)
                      == dm_.RedirectAddresses.end();
    };
    if (resolvesForReal(DomainName) || resolvesForReal("www." + DomainName)) {
        Report(RegStatus::Registered);
        return true;
    }
    return false;
}

void TThread_BaseCheck::CheckWhois(TDomainNameExt ext, const std::string &domainName)
{
    const std::string section = ExtToText(ext);
    if (IsBlank(dm_.WhoisTable.ReadString(section, "whois_0", ""))
        || IsBlank(dm_.WhoisTable.ReadString(section, "token_0", ""))) {
        Report(RegStatus::Unknown);
        return;
    }

    bool registered = true;
    {
        auto client = std::make_unique<TWhoisClient>();
        SetClient(WhoisClient, client.get());
        try {
            registered = QueryWhois(*client, dm_.WhoisTable, ext, domainName);
            if (!registered && (ext == TDomainNameExt::com || ext == TDomainNameExt::net))
                registered = CheckWebWhois(domainName);
        } catch (...) {
            registered = true;
        }
        SetClient(WhoisClient, static_cast<TWhoisClient *>(nullptr));
    }
    Report(registered ? RegStatus::Registered : RegStatus::Unregistered);
}

bool TThread_BaseCheck::CheckWebWhois(const std::string &domainName)
{
    auto client = std::make_unique<TWebClient>();
    const TIniOptions &options = dm_.WorkOptions;
    SetUpWebWhoisClient(*client, {options.SocketEnabled, options.SocketIP, options.SocketPort, options.SocketUser,
                                  options.SocketPw});
    SetClient(WebClient, client.get());
    bool registered = false;
    try {
        registered = QueryWebWhois(*client, domainName,
                                   dm_.WebWhoisHost.empty() ? std::string(kWebWhoisReportHost) : dm_.WebWhoisHost);
    } catch (...) {
        registered = false;
    }
    SetClient(WebClient, static_cast<TWebClient *>(nullptr));
    return registered;
}
