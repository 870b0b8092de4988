#pragma once

#include "checkers/ReasonCode.h"
#include "util/EventLoop.h"
#include "util/Task.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Why a whois exchange failed.
enum class WhoisFailure { None, Lookup, Refused, TimedOut, Reset, TooLong, NoResources, Cancelled };

struct TWhoisTarget {
    std::string host;
    uint16_t port = 43;
    int connectTimeoutMs = 10000;
    int idleTimeoutMs = 15000;  // no byte for this long
    int queryTimeoutMs = 30000; // the whole exchange
};

struct TWhoisExchange {
    WhoisFailure failure = WhoisFailure::None;
    std::string answer; // the bytes the server sent, when it succeeded
};

// A whois exchange after RFC 3912 on `loop`: connect to the target, send the
// query and CR LF, read until the server closes. A whois record is a few
// KB: a longer answer is cut at kMostWhoisAnswerBytes and fails. Cancelling
// the loop ends it at once as Cancelled.
Task<TWhoisExchange> ExchangeWhois(TEventLoop &loop, TWhoisTarget target, std::string query);

// Reads the answer off `socket`, a connection the query has gone out on,
// until the server closes it: the second half of ExchangeWhois.
Task<TWhoisExchange> ReadWhoisAnswer(
    TEventLoop::Socket &socket, std::chrono::steady_clock::time_point queryDeadline, int idleTimeoutMs);

inline constexpr size_t kMostWhoisAnswerBytes = 256 * 1024;

// The exchange for a caller that waits for it, on a loop of its own.
// Disconnect, called from any thread, cuts a pending connect or read at once
// and makes every later query of this client fail.
class TWhoisClient {
public:
    using Failure = WhoisFailure;
    static constexpr size_t MaxAnswerBytes = kMostWhoisAnswerBytes;

    std::string Host;
    uint16_t Port = 43;
    int ConnectTimeoutMs = 10000;
    int IdleTimeoutMs = 15000;
    int QueryTimeoutMs = 30000;
    // True when the whole exchange succeeded; `answer` then holds the bytes
    // the server sent. Otherwise LastFailure() says why.
    bool Query(std::string_view query, std::string &answer);
    void Disconnect();
    Failure LastFailure() const { return failure_; }
    // The failure in the words the lists show.
    static ReasonCode FailureReason(Failure failure);
    TWhoisTarget Target() const { return TWhoisTarget{Host, Port, ConnectTimeoutMs, IdleTimeoutMs, QueryTimeoutMs}; }

    // Runs the task `start` makes to its end on a loop of this client's own,
    // which Disconnect cancels. Nothing when the client was cut before.
    template <typename T, typename Start> std::optional<T> Run(Start start)
    {
        TEventLoop loop;
        if (!Enter(loop))
            return std::nullopt;
        std::optional<T> result;
        Spawn(
            start(loop),
            [&](T value) {
                result.emplace(std::move(value));
                loop.Quit();
            },
            [&](std::exception_ptr) { loop.Quit(); });
        loop.Run();
        Leave();
        return result;
    }

private:
    bool Enter(TEventLoop &loop);
    void Leave();

    std::mutex loopLock_;
    TEventLoop *loop_ = nullptr; // while a query runs
    bool cancelled_ = false;
    Failure failure_ = Failure::None;
};
