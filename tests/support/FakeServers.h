#pragma once

// Loopback servers for tests and benchmarks: a whois server, and an HTTP
// server that also serves as a recording HTTP proxy. Each listens on
// 127.0.0.1 at a free port and serves connections on a small thread pool.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;
    virtual ~LoopbackServer();

    uint16_t Port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string Address() const;
    // Stops accepting, cuts every open connection and joins the threads.
    void Stop();

protected:
    explicit LoopbackServer(int poolSize = 32);
    // Serves one accepted connection; the server closes it afterwards.
    virtual void Serve(int fd) = 0;
    // Waits until fd is readable (true) or the server stops (false).
    bool WaitReadable(int fd) const;
    // Waits up to ms milliseconds; false when the server stops first.
    bool Sleep(int ms) const;
    // Reads until the peer closes, `terminator` arrives or `limit` bytes.
    std::string ReadUntil(int fd, const std::string &terminator, size_t limit = 1 << 20) const;
    static void SendAll(int fd, const std::string &bytes);
    // Call at the end of the derived constructor.
    void Start();

private:
    void AcceptLoop();
    void PoolLoop();

    int listenFd_ = -1;
    int stopFd_ = -1;
    uint16_t port_ = 0;
    int poolSize_;
    std::thread acceptThread_;
    std::vector<std::thread> pool_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<int> pending_;
    bool stopping_ = false;
};

class FakeWhoisServer : public LoopbackServer {
public:
    // Gives the answer for a query line (without its CR LF).
    using Responder = std::function<std::string(const std::string &query)>;

    explicit FakeWhoisServer(Responder responder = {}, int poolSize = 32);
    ~FakeWhoisServer() override;

    static constexpr int NeverAnswer = -1;     // holds the connection open
    static constexpr int ResetConnection = -2; // resets it without an answer

    // Answers after this delay, or one of the two behaviours above.
    void SetDelayMs(int ms);
    // While `refuse` holds, a connection is reset as soon as it is taken,
    // before its query is read (and the query is not recorded).
    void SetRefuseWhile(std::function<bool()> refuse);
    // From `ms` after its first query on, holds every connection open
    // without answering.
    void SetSilentAfterMs(int ms);
    // Trickles the answer out a byte every `ms`, over and over, and never
    // closes the connection (0: answers at once).
    void SetDripMs(int ms);
    size_t RefusedCount() const;
    std::vector<std::string> Queries() const;
    size_t QueryCount() const;
    // When each query arrived, in order.
    std::vector<std::chrono::steady_clock::time_point> QueryTimes() const;
    size_t ConnectionCount() const;

private:
    void Serve(int fd) override;

    Responder responder_;
    mutable std::mutex dataLock_;
    std::vector<std::string> queries_;
    std::vector<std::chrono::steady_clock::time_point> queryTimes_;
    size_t connections_ = 0;
    size_t refused_ = 0;
    int delayMs_ = 0;
    std::function<bool()> refuseWhile_;
    int silentAfterMs_ = -1;
    int dripMs_ = 0;
    std::optional<std::chrono::steady_clock::time_point> firstQuery_;
};

class FakeHttpServer : public LoopbackServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::string> headers; // "Name: value"
        bool gzip = false;                // body sent gzip-encoded
    };
    struct Request {
        std::string requestLine;                    // "GET /path HTTP/1.0"
        std::string target;                         // "/path?query" or, to a proxy, the absolute address
        std::map<std::string, std::string> headers; // names lowered
    };
    using Handler = std::function<Response(const Request &)>;

    explicit FakeHttpServer(Handler handler, int poolSize = 32);
    ~FakeHttpServer() override;

    // Holds every connection open without answering.
    void SetNeverAnswer(bool never);
    std::vector<Request> Requests() const;

private:
    void Serve(int fd) override;

    Handler handler_;
    mutable std::mutex dataLock_;
    std::vector<Request> requests_;
    bool neverAnswer_ = false;
};

// The text of a file under the test fixtures folder.
std::string ReadFixtureFile(const std::string &relativePath);

// What a registry answers for a registered name: a record of a few lines
// that names it.
inline std::string RegisteredAnswer(const std::string &domain)
{
    return "Domain Name: " + domain + "\r\nRegistrar: Example Registrar\r\n";
}

// A real registry's throttle answer, which the built-in throttle phrases
// know (Public Interest Registry's).
inline constexpr char kListedThrottleText[] = "WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\r\n";
// A throttle answer in no list of throttle phrases.
inline constexpr char kUnlistedThrottleText[] = "Slow down: you are asking too fast, come back later\r\n";

struct RegistryBehaviour {
    // What the registry does after repeated excess: answer nothing (empty
    // answers), or reset every connection as soon as it is taken.
    enum class Penalty { Silent, Refusing };
    Penalty penalty = Penalty::Silent;
    int penaltyMs = 2000;
    // Throttled queries within a second that bring the penalty.
    int strikes = 20;
    std::string throttleText = kListedThrottleText;
};

// A registry that allows `perSecond` queries a second (a token bucket with a
// burst of one second's worth) and answers its throttle text beyond that;
// after `strikes` throttled queries within a second it takes its penalty
// for `penaltyMs`. Free names answer "NOT FOUND", others a record naming
// the domain.
class FakeRegistry {
public:
    FakeRegistry(
        double perSecond, std::function<bool(const std::string &name)> isFree, RegistryBehaviour behaviour = {});
    std::string Address() const { return server_.Address(); }
    uint16_t Port() const { return server_.Port(); }
    size_t Answered() const;
    size_t Throttled() const;
    // Connections reset during a refusing penalty.
    size_t Refused() const { return server_.RefusedCount(); }

private:
    std::string Answer(const std::string &name);
    bool Refusing() const;

    double perSecond_;
    std::function<bool(const std::string &)> isFree_;
    RegistryBehaviour behaviour_;
    mutable std::mutex lock_;
    double tokens_;
    std::chrono::steady_clock::time_point refilled_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point strikeWindow_ = refilled_;
    int strikesInWindow_ = 0;
    std::chrono::steady_clock::time_point penaltyUntil_ = refilled_;
    size_t answered_ = 0;
    size_t throttled_ = 0;
    FakeWhoisServer server_;
};

// A registry whose port refuses every connection: a loopback socket that is
// bound but never listens, so the port stays taken while it lives.
class RefusingRegistry {
public:
    RefusingRegistry();
    ~RefusingRegistry();
    RefusingRegistry(const RefusingRegistry &) = delete;
    RefusingRegistry &operator=(const RefusingRegistry &) = delete;
    uint16_t Port() const { return port_; }
    std::string Address() const;

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Bytes no whois server sends for a name: a TLS record head and an HTML
// error page.
inline constexpr char kGarbageBytes[]
    = "\x16\x03\x01\x00\x2a\x02\xfe\xff <html><head><title>502 Bad Gateway</title></head></html>\r\n";
inline const std::string kGarbageAnswer(kGarbageBytes, sizeof kGarbageBytes - 1); // with its NUL byte

// A registry that reads each query and resets the connection without an answer.
std::unique_ptr<FakeWhoisServer> ResettingRegistry();
// A registry that answers every query with kGarbageAnswer.
std::unique_ptr<FakeWhoisServer> GarbageRegistry();
// A registry that answers like `responder` for `answeringMs` after its first
// query, then takes every connection and never answers.
std::unique_ptr<FakeWhoisServer> FadingRegistry(FakeWhoisServer::Responder responder, int answeringMs);
