#pragma once

#include "checkers/ReasonCode.h"
#include "util/EventLoop.h"
#include "util/Task.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// An HTTP proxy the user set up; the password is wiped when it goes.
struct TWebProxy {
    bool enabled = false;
    std::string host;
    int32_t port = 0;
    std::string user;
    std::string password;

    TWebProxy() = default;
    TWebProxy(bool enabled, std::string host, int32_t port, std::string user, std::string password)
        : enabled(enabled), host(std::move(host)), port(port), user(std::move(user)), password(std::move(password))
    {
    }
    TWebProxy(const TWebProxy &) = default;
    TWebProxy &operator=(const TWebProxy &) = default;
    ~TWebProxy();
};

// How requests are made: one set for each kind of request (RDAP, the web
// report, an update).
struct TWebSettings {
    // Request headers sent with every GET ("Name: value").
    std::vector<std::string> Headers;
    std::string UserAgent;
    long TimeoutMs = 40000; // to connect, and with no byte coming
    // A longer body fails the request.
    size_t MaxBodyBytes = 8 * 1024 * 1024;
    long TotalTimeoutMs = 0; // the whole request; 0: no such limit
    int MaxRedirects = 15;
    // HTTP/2 where the server offers it (over TLS), else HTTP/1.1; without,
    // HTTP/1.0.
    bool PreferHttp2 = false;
    TWebProxy Proxy;
    // A PEM file of certificate authorities trusted besides the system's
    // (a private RDAP service, a test); empty: the system's alone.
    // Certificates are always verified.
    std::string CaFile;
};

// What a server answered, whatever its status.
struct TWebReply {
    long status = 0;
    std::string body;
    std::optional<std::chrono::seconds> retryAfter; // from a Retry-After header in seconds, bounded
};

// The end of one request.
struct TWebResult {
    bool answered = false; // see TWebTransfers::Fetch
    TWebReply reply;
    ReasonCode failure = ReasonCode::None; // why nothing was answered
    std::string errorText;                 // in a few words ("HTTP 404", curl's own text)
};

// HTTP requests on one event loop through libcurl's multi interface. The
// loop's connections to a service stay open and are shared by every request
// on it (as HTTP/2 streams where the service offers them), and every loop of
// the process shares one cache of TLS sessions and looked-up addresses, so
// a new connection to a service resumes its TLS session. Cancelling the
// loop ends every request under way as Stopped.
class TWebTransfers {
public:
    explicit TWebTransfers(TEventLoop &loop);
    ~TWebTransfers();
    TWebTransfers(const TWebTransfers &) = delete;
    TWebTransfers &operator=(const TWebTransfers &) = delete;

    // GET without cookies, following redirects, decoding gzip and deflate.
    // Answered when a reply came: with `failOnError`, only one below 400.
    // No answer: connection, TLS, time-out, a body over MaxBodyBytes, an
    // error status with `failOnError`, or the loop cancelled. `settings`
    // must outlive the task.
    Task<TWebResult> Fetch(const TWebSettings &settings, std::string url, bool failOnError);

    // Connections the process has opened so far (for figures).
    static uint64_t ConnectionsOpened();
    // The schemes a redirect from `url` may lead to: once on https, never
    // back to plain http (an answer on the way could be changed unseen).
    static const char *RedirectProtocolsFor(std::string_view url);

private:
    struct Transfer;
    struct DoneAwaiter;
    static int OnSocket(void *easy, int socket, int what, void *self, void *socketData);
    static int OnTimer(void *multi, long timeoutMs, void *self);
    void Act(int socket, int flags);
    void CollectDone();

    TEventLoop &loop_;
    void *multi_; // CURLM*
    std::optional<TEventLoop::TimerId> timer_;
    std::unordered_map<void *, Transfer *> transfers_; // by easy handle
};

// Percent-encodes every byte except the unreserved ASCII characters.
std::string PercentEncode(std::string_view text);
