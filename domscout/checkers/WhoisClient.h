#pragma once

#include "checkers/ReasonCode.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// A whois client after RFC 3912: connect to Host:Port, send the query and
// CR LF, read until the server closes. Disconnect, called from any thread,
// cuts a pending connect or read at once (it shuts the socket down, which
// wakes the wait on it) and makes every later query of this client fail.
class TWhoisClient {
public:
    // Why the last query failed.
    enum class Failure { None, Lookup, Refused, TimedOut, Reset, TooLong, NoResources, Cancelled };

    // A whois record is a few KB: a longer answer is cut here and the query fails.
    static constexpr size_t MaxAnswerBytes = 256 * 1024;

    std::string Host;
    uint16_t Port = 43;
    int ConnectTimeoutMs = 10000;
    int IdleTimeoutMs = 15000;  // no byte for this long
    int QueryTimeoutMs = 30000; // the whole exchange
    // Stop mark: 1 tells retry loops to try no more.
    std::atomic<int> Tag{0};

    // True when the whole exchange succeeded; `answer` then holds the bytes
    // the server sent. Otherwise LastFailure() says why.
    bool Query(std::string_view query, std::string &answer);
    void Disconnect();
    Failure LastFailure() const { return failure_; }
    // The failure in the words the lists show.
    static ReasonCode FailureReason(Failure failure);

private:
    enum class Wait { Ready, Closed, Cancelled, TimedOut, Error };
    int Connect(std::chrono::steady_clock::time_point deadline);
    Wait WaitFor(int socket, short events, std::chrono::steady_clock::time_point deadline, short *seen = nullptr);
    bool Fail(Failure failure);
    bool Cancelled() const;
    // The socket Disconnect shuts down, while a query has one; false when
    // the client was cut already.
    bool Watch(int socket);
    void Unwatch();

    mutable std::mutex socketLock_;
    int socket_ = -1;
    bool cancelled_ = false;
    Failure failure_ = Failure::None;
};
