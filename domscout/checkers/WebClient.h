#pragma once

#include "checkers/ReasonCode.h"
#include "checkers/WebTransfers.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// An HTTP client for a caller that waits for its requests (the update
// check, the bootstrap download, a test): its requests run on a loop of its
// own, and its connections stay open between them as far as the server
// allows. Disconnect, called from any thread, aborts a request under way at
// once and makes every later request of this client fail.
class TWebClient : public TWebSettings {
public:
    using ProxySettings = TWebProxy;
    using Reply = TWebReply;

    TWebClient();
    ~TWebClient();
    TWebClient(const TWebClient &) = delete;
    TWebClient &operator=(const TWebClient &) = delete;

    // Stop mark: 1 tells retry loops to try no more.
    std::atomic<int> Tag{0};

    // GET over HTTP/1.0 without cookies, following redirects, decoding gzip
    // and deflate. False on any failure: connection, time-out, error status
    // (400 and above), a body over MaxBodyBytes, or Disconnect.
    bool Get(const std::string &url, std::string &body);
    // GET as above, but an error status is an answer too: false only when
    // no answer came (connection, TLS, time-out, a body over MaxBodyBytes,
    // Disconnect); ErrorText() then says why.
    bool Fetch(const std::string &url, Reply &reply);
    // Why the last Fetch found no answer (with Network, ErrorText() says more).
    ReasonCode FailureReason() const { return failureReason_; }
    // Why the last Get failed, in a few words ("HTTP 404", curl's own text).
    const std::string &ErrorText() const { return errorText_; }
    void Disconnect();

    // Runs the task `start` makes (given this client's transfers) to its
    // end; nothing when the client was cut.
    template <typename T, typename Start> std::optional<T> Run(Start start)
    {
        std::optional<T> result;
        bool done = false;
        Spawn(
            start(*transfers_),
            [&](T value) {
                result.emplace(std::move(value));
                done = true;
            },
            [&](std::exception_ptr) { done = true; });
        loop_->RunUntil(done);
        return result;
    }

    // Connections the process's clients have opened so far (for figures).
    static uint64_t ConnectionsOpened() { return TWebTransfers::ConnectionsOpened(); }
    static const char *RedirectProtocolsFor(std::string_view url) { return TWebTransfers::RedirectProtocolsFor(url); }

private:
    bool Perform(const std::string &url, bool failOnError, Reply &reply);

    std::unique_ptr<TEventLoop> loop_;
    std::unique_ptr<TWebTransfers> transfers_;
    std::mutex loopLock_; // Disconnect against the end of the client
    bool cancelled_ = false;
    std::string errorText_;
    ReasonCode failureReason_ = ReasonCode::None;
};
