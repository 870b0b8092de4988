#pragma once

// A loopback HTTPS server with a certificate authority of its own, made up
// when the server starts: a client trusts it only through the CA file it
// writes. It keeps connections open between requests (HTTP/1.1 keep-alive)
// and counts the TLS handshakes it took.

#include "FakeServers.h"

#include <atomic>
#include <string>

class FakeHttpsServer : public LoopbackServer {
public:
    using Handler = FakeHttpServer::Handler;

    // `caFile`: where the authority's certificate is written (PEM).
    FakeHttpsServer(Handler handler, const std::string &caFile, int poolSize = 32);
    ~FakeHttpsServer() override;

    // "https://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // Answers each request after this delay.
    void SetDelayMs(int ms) { delayMs_ = ms; }
    size_t Handshakes() const { return handshakes_; }
    size_t RequestCount() const { return requests_; }

private:
    void Serve(int fd) override;

    Handler handler_;
    void *context_ = nullptr; // SSL_CTX*
    std::atomic<int> delayMs_{0};
    std::atomic<size_t> handshakes_{0};
    std::atomic<size_t> requests_{0};
};
