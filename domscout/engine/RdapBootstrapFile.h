#pragma once

#include "checkers/RdapBootstrap.h"

#include <QString>

#include "checkers/WebClient.h"

#include <memory>
#include <thread>

// IANA publishes the bootstrap file here.
inline constexpr char kRdapBootstrapAddress[] = "https://data.iana.org/rdap/dns.json";

// The bootstrap to use: `dns.json` in the data folder when it parses and
// is newer than the built-in copy, else the built-in copy.
TRdapBootstrap LoadRdapBootstrap(const QString &dataFolder);

enum class BootstrapRefresh { NotDue, Replaced, KeptOlder, Failed };

// Fetches the bootstrap from `address` into the data folder's dns.json when
// that file is missing or a week old; the file is replaced (atomically)
// only by one that parses and is not older than what is in use, and its
// time is renewed either way, so IANA is asked once a week at most.
// Blocking: run it off the main thread.
BootstrapRefresh RefreshRdapBootstrap(const QString &dataFolder, const std::string &address, TWebClient &client);

// Runs RefreshRdapBootstrap beside the program; going away cuts a transfer
// under way and waits for the thread. The file it writes is read at the
// next start.
class TRdapBootstrapRefresher {
public:
    TRdapBootstrapRefresher() = default;
    TRdapBootstrapRefresher(const TRdapBootstrapRefresher &) = delete;
    TRdapBootstrapRefresher &operator=(const TRdapBootstrapRefresher &) = delete;
    ~TRdapBootstrapRefresher();

    void Start(const QString &dataFolder, const TWebClient::ProxySettings &proxy);

private:
    std::unique_ptr<TWebClient> client_;
    std::thread worker_;
};
