/*
 * Runs one whois query over a non-blocking socket, and holds the two helpers that prepare its
 * input. Query splits the server field, tries the resolved addresses in turn, sends the request
 * and reads until the server closes or the size limit is reached. When the socket is not ready it
 * calls Wait, which polls the socket together with a pipe. Cancel writes to that pipe from another
 * thread, which makes Wait fail and Query return false.
 */
#include "DeskWhoisClient.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <idn2.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::optional<std::string> WhoisQueryText(std::string_view typed, std::string &why)
{
    std::string query;
    size_t at = 0;
    while (at < typed.size()) {
        // One round takes a word and the blanks after it; min turns "not found" into the end of
        // the text. For "domain a.com " the first round has blank 6 and next 7, the second 12 and
        // 13, which is the end. A leading blank gives an empty word, which counts as ASCII.
        const size_t blank = std::min(typed.find_first_of(" \t", at), typed.size());
        const size_t next = std::min(typed.find_first_not_of(" \t", blank), typed.size());
        const std::string word(typed.substr(at, blank - at));
        // Without the cast, UTF-8 bytes would be negative where char is signed and would pass as
        // ASCII.
        if (std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            query += word;
        } else {
            // UTS #46 mapping (case, full-width forms, the ideographic full
            // stop), then the IDNA 2008 checks.
            char *converted = nullptr;
            const int status = idn2_to_ascii_8z(word.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
            if (status != IDN2_OK) {
                idn2_free(converted);
                why = idn2_strerror(status);
                return std::nullopt;
            }
            query += converted;
            idn2_free(converted);
        }
        query += typed.substr(blank, next - blank);
        at = next;
    }
    return query;
}

bool SplitServer(const std::string &server, std::string &host, uint16_t &port)
{
    port = 43;
    std::string portText;
    // "[::1]:4343" gives host "::1" and port 4343, and "host:4343" is split at its only colon. A
    // text with several colons and no brackets, such as "::1", is taken whole as the host.
    if (!server.empty() && server.front() == '[') {
        const size_t close = server.find(']');
        if (close == std::string::npos)
            return false;
        host = server.substr(1, close - 1);
        if (close + 1 < server.size()) {
            if (server[close + 1] != ':')
                return false;
            portText = server.substr(close + 2);
        }
    } else if (server.find(':') != std::string::npos && server.find(':') == server.rfind(':')) {
        host = server.substr(0, server.find(':'));
        portText = server.substr(server.find(':') + 1);
    } else {
        host = server;
    }
    if (!portText.empty()) {
        // Digits only, and five at most, keep std::stoi from throwing: the largest value it can
        // see is 99999. An empty port text, as in "host:", leaves 43.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int value = std::stoi(portText);
        if (value < 1 || value > 65535)
            return false;
        port = static_cast<uint16_t>(value);
    }
    return !host.empty();
}

TDeskWhoisClient::TDeskWhoisClient()
{
    // A failed pipe is marked with -1 in both ends, and Query then refuses to start, since it
    // could not be cancelled.
    if (::pipe2(cancelPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        cancelPipe_[0] = cancelPipe_[1] = -1;
}

TDeskWhoisClient::~TDeskWhoisClient()
{
    for (int fd : cancelPipe_) {
        if (fd >= 0)
            ::close(fd);
    }
}

void TDeskWhoisClient::Cancel()
{
    const char one = 1;
    // The byte is never read back, so the pipe stays readable and later waits fail too. A Cancel
    // that comes between two waits is therefore not lost.
    [[maybe_unused]] const ssize_t n = ::write(cancelPipe_[1], &one, 1);
}

bool TDeskWhoisClient::Wait(int fd, short events)
{
    pollfd items[2] = {{fd, events, 0}, {cancelPipe_[0], POLLIN, 0}};
    for (;;) {
        if (::poll(items, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A cancel wins even when the socket is ready as well. True may also mean an error or
        // hang-up on the socket, which the caller's next socket call reports.
        return items[1].revents == 0;
    }
}

bool TDeskWhoisClient::Query(const std::string &server, std::string_view query, std::string &answer)
{
    std::string host;
    uint16_t port = 43;
    if (cancelPipe_[0] < 0 || !SplitServer(server, host, port))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0)
        return false;

    int fd = -1;
    for (addrinfo *a = addresses; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            socklen_t length = sizeof error;
            // Writability only says that the connect has ended; SO_ERROR tells how, with 0 for
            // success. A cancelled wait gives -1, so the socket is closed like any failed one.
            error = Wait(fd, POLLOUT) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : -1;
        }
        if (error != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(addresses);
    if (fd < 0)
        return false;

    std::string request(query);
    request += "\r\n";
    bool ok = true;
    for (size_t sent = 0; ok && sent < request.size();) {
        // MSG_NOSIGNAL turns a connection closed by the server into an error return, where SIGPIPE
        // would end the whole program. A send may take only part of the request, hence the loop.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EINTR))
            ok = Wait(fd, POLLOUT);
        else
            ok = false;
    }
    std::string received;
    char buffer[16384];
    while (ok) {
        // Asking for no more than the room left makes received stop exactly at the limit. The loop
        // ends there, so the length is never 0 and a result of 0 means that the server has closed.
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, MaxAnswerBytes - received.size()), 0);
        if (n > 0) {
            received.append(buffer, static_cast<size_t>(n));
            if (received.size() == MaxAnswerBytes) {
                truncated_ = true;
                break;
            }
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN || errno == EINTR) {
            ok = Wait(fd, POLLIN);
        } else {
            ok = false;
        }
    }
    ::close(fd);
    // The caller's string changes only on success; what came before an error is dropped.
    if (ok)
        answer = std::move(received);
    return ok;
}
