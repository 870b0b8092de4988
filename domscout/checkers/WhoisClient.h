#pragma once

#include "checkers/CancelSignal.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A whois client after RFC 3912: connect to Host:Port, send the query and
// CR LF, read until the server closes. There are no time-outs; Disconnect,
// called from any thread, cuts a pending connect or read at once and makes
// every later query of this client fail.
class TWhoisClient {
public:
    // The answer kept in memory; anything beyond is read and dropped, so a
    // hostile server cannot exhaust memory.
    static constexpr size_t MaxAnswerBytes = 4 * 1024 * 1024;

    std::string Host;
    uint16_t Port = 43;
    // Stop mark: 1 tells retry loops to try no more.
    std::atomic<int> Tag{0};

    // True when the whole exchange succeeded; `answer` then holds the bytes
    // the server sent (at most MaxAnswerBytes).
    bool Query(std::string_view query, std::string &answer);
    void Disconnect();

private:
    int Connect();
    bool WaitFor(int socket, short events);

    TCancelSignal cancel_;
};
