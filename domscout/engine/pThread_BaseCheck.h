#pragma once

#include "engine/RegStatus.h"
#include "engine/pUnit_Const.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TDM_Common;
class TMainThreadDispatcher;
class TWebClient;
class TWhoisClient;

// A check worker: takes base labels from the candidate source, checks each
// with every chosen extension and reports every result. Its name step and
// report step run on the main thread, which it waits for; its end notice is
// queued to the main thread once its loop has returned.
class TThread_BaseCheck {
public:
    using TerminateEvent = std::function<void(TThread_BaseCheck *)>;

    // Starts running at once, with its own copy of the chosen extensions.
    TThread_BaseCheck(TDM_Common &dm, TMainThreadDispatcher &dispatcher, TerminateEvent onTerminate);
    // Waits for the thread; call it after the end notice has run.
    ~TThread_BaseCheck();
    TThread_BaseCheck(const TThread_BaseCheck &) = delete;
    TThread_BaseCheck &operator=(const TThread_BaseCheck &) = delete;

    // Main thread: ends the loop and cuts the whois or web exchange under way.
    void StopCheck();
    // True once the loop has returned (any thread).
    bool Finished() const { return finished_; }

    // Client slots: present only while a check runs. Guarded by ClientLock.
    TWebClient *WebClient = nullptr;
    TWhoisClient *WhoisClient = nullptr;
    std::atomic<bool> Stopped{false};
    std::string BaseLabel;
    std::string DomainName;
    TDomainNameExt ExtValue = TDomainNameExt::com;
    std::vector<std::string> ExtList;
    int32_t ExtPos = 0;
    std::string StatusText;
    double ExpiryDate = 0;
    bool HasName = false;

private:
    void Execute();
    void NextDomain();
    void ReportResult();
    // The report step and, unless the worker was stopped, the next name
    // step: one trip to the main thread per checked name.
    void ReportAndNextDomain();
    // Sets the result of the name; the report step delivers it.
    void Report(RegStatus status);
    bool RunOnMainThread(void (TThread_BaseCheck::*step)());
    bool DecidedByDns();
    void CheckWhois(TDomainNameExt ext, const std::string &domainName);
    bool CheckWebWhois(const std::string &domainName);

    // Puts a client into its slot, or empties the slot (nullptr). A client
    // put in after StopCheck is marked and cut at once.
    template <typename Client>
    void SetClient(Client *&slot, Client *client);

    TDM_Common &dm_;
    TMainThreadDispatcher &dispatcher_;
    TerminateEvent onTerminate_;
    std::mutex ClientLock;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
