#pragma once

#include "checkers/ReasonCode.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An HTTP client on libcurl. A client keeps its connections open between
// requests (as far as the server allows), and every client of the process
// shares one cache of TLS sessions and of looked-up addresses, so a second
// connection to a service resumes its TLS session. Disconnect, called from
// any thread, aborts a transfer under way at once and makes every later
// request of this client fail.
class TWebClient {
public:
    struct ProxySettings {
        bool enabled = false;
        std::string host;
        int32_t port = 0;
        std::string user;
        std::string password;

        ProxySettings() = default;
        ProxySettings(bool enabled, std::string host, int32_t port, std::string user, std::string password)
            : enabled(enabled), host(std::move(host)), port(port), user(std::move(user)), password(std::move(password))
        {
        }
        ProxySettings(const ProxySettings &) = default;
        ProxySettings &operator=(const ProxySettings &) = default;
        ~ProxySettings();
    };

    TWebClient();
    ~TWebClient();
    TWebClient(const TWebClient &) = delete;
    TWebClient &operator=(const TWebClient &) = delete;

    // Request headers sent with every GET ("Name: value").
    std::vector<std::string> Headers;
    std::string UserAgent;
    long TimeoutMs = 40000;
    // A longer body fails the request.
    size_t MaxBodyBytes = 8 * 1024 * 1024;
    long TotalTimeoutMs = 0; // the whole request; 0: no such limit
    int MaxRedirects = 15;
    // HTTP/2 where the server offers it (over TLS), else HTTP/1.1; without,
    // HTTP/1.0.
    bool PreferHttp2 = false;
    ProxySettings Proxy;
    // A PEM file of certificate authorities trusted besides the system's
    // (a private RDAP service, a test); empty: the system's alone.
    // Certificates are always verified.
    std::string CaFile;
    // Stop mark: 1 tells retry loops to try no more.
    std::atomic<int> Tag{0};

    // GET over HTTP/1.0 without cookies, following redirects, decoding gzip
    // and deflate. False on any failure: connection, time-out, error status
    // (400 and above), a body over MaxBodyBytes, or Disconnect.
    bool Get(const std::string &url, std::string &body);

    // What a server answered, whatever its status.
    struct Reply {
        long status = 0;
        std::string body;
        std::optional<std::chrono::seconds> retryAfter; // from a Retry-After header in seconds, bounded
    };
    // GET as above, but an error status is an answer too: false only when
    // no answer came (connection, TLS, time-out, a body over MaxBodyBytes,
    // Disconnect); ErrorText() then says why.
    bool Fetch(const std::string &url, Reply &reply);
    // Why the last Fetch found no answer (with Network, ErrorText() says more).
    ReasonCode FailureReason() const { return failureReason_; }
    // Why the last Get failed, in a few words ("HTTP 404", curl's own text).
    const std::string &ErrorText() const { return errorText_; }
    void Disconnect();

    // Connections the process's clients have opened so far (for figures).
    static uint64_t ConnectionsOpened();

    // The schemes a redirect from `url` may lead to: once on https, never
    // back to plain http (an answer on the way could be changed unseen).
    static const char *RedirectProtocolsFor(std::string_view url);

private:
    bool Perform(const std::string &url, std::string &body, bool failOnError, Reply *reply);

    void *multi_; // CURLM*
    std::mutex wakeLock_;
    std::atomic<bool> cancelled_{false};
    std::string errorText_;
    ReasonCode failureReason_ = ReasonCode::None;
};

// Percent-encodes every byte except the unreserved ASCII characters.
std::string PercentEncode(std::string_view text);
