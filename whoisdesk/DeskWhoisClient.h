#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One whois query after RFC 3912: connect, send the query and CR LF, read
// until the server closes or MaxAnswerBytes have come (the rest is left
// unread and Truncated() says so). No time-outs; Cancel (from any thread)
// cuts a connect or read under way. One object serves one query.
class TDeskWhoisClient {
public:
    TDeskWhoisClient();
    ~TDeskWhoisClient();
    TDeskWhoisClient(const TDeskWhoisClient &) = delete;
    TDeskWhoisClient &operator=(const TDeskWhoisClient &) = delete;

    // `server` is "host", "host:port" or "[IPv6 address]:port"; port 43 by default.
    bool Query(const std::string &server, std::string_view query, std::string &answer);
    void Cancel();
    bool Truncated() const { return truncated_; }

    static constexpr size_t MaxAnswerBytes = 4 * 1024 * 1024;

private:
    bool Wait(int fd, short events);

    int cancelPipe_[2];
    bool truncated_ = false;
};

// The typed query as a whois server reads it: every blank-separated word
// that holds a character outside ASCII (UTF-8) becomes its IDNA 2008 form,
// "中文.com" -> "xn--fiq228c.com"; blanks and ASCII words stay as they are.
// Nothing when a word cannot be converted; `why` then says why.
std::optional<std::string> WhoisQueryText(std::string_view typed, std::string &why);

// Splits the server field into host and port (43 when none is named).
bool SplitServer(const std::string &server, std::string &host, uint16_t &port);
