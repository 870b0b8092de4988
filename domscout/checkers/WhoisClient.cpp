#include "checkers/WhoisClient.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SocketCloser {
public:
    explicit SocketCloser(int fd) : fd_(fd) { }
    ~SocketCloser()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SocketCloser(const SocketCloser &) = delete;
    SocketCloser &operator=(const SocketCloser &) = delete;

private:
    int fd_;
};

} // namespace

void TWhoisClient::Disconnect()
{
    cancel_.Raise();
}

bool TWhoisClient::Fail(Failure failure)
{
    failure_ = cancel_.IsRaised() ? Failure::Cancelled : failure;
    return false;
}

ReasonCode TWhoisClient::FailureReason(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return ReasonCode::None;
    case Failure::Lookup:
        return ReasonCode::Lookup;
    case Failure::Refused:
        return ReasonCode::Refused;
    case Failure::TimedOut:
        return ReasonCode::Timeout;
    case Failure::Reset:
        return ReasonCode::Reset;
    case Failure::TooLong:
        return ReasonCode::TooLong;
    case Failure::NoResources:
        return ReasonCode::NoResources;
    case Failure::Cancelled:
        return ReasonCode::Stopped;
    }
    return ReasonCode::None;
}

TWhoisClient::Wait TWhoisClient::WaitFor(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    pollfd items[2] = {{socket, events, 0}, {cancel_.Descriptor(), POLLIN, 0}};
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        const int rc = ::poll(items, 2, static_cast<int>(std::min<long long>(left.count(), 60000)));
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Error;
        }
        if (items[1].revents != 0)
            return Wait::Cancelled;
        if (items[0].revents != 0)
            return Wait::Ready;
    }
}

int TWhoisClient::Connect(std::chrono::steady_clock::time_point deadline)
{
    if (Host.empty()) {
        Fail(Failure::Lookup);
        return -1;
    }
    if (cancel_.IsRaised()) {
        Fail(Failure::Cancelled);
        return -1;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const std::string port = std::to_string(Port);
    const int lookup = ::getaddrinfo(Host.c_str(), port.c_str(), &hints, &addresses);
    if (lookup != 0) {
        Fail(lookup == EAI_MEMORY || lookup == EAI_SYSTEM ? Failure::NoResources : Failure::Lookup);
        return -1;
    }

    int connected = -1;
    Failure last = Failure::Refused;
    for (addrinfo *address = addresses; address && connected < 0 && !cancel_.IsRaised(); address = address->ai_next) {
        const int fd
            = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            last = (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) ? Failure::NoResources
                                                                                               : Failure::Refused;
            continue;
        }
        int rc = ::connect(fd, address->ai_addr, address->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            const Wait wait = WaitFor(fd, POLLOUT, deadline);
            int error = 0;
            socklen_t length = sizeof error;
            rc = wait == Wait::Ready && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0
                                                                                                                   : -1;
            if (rc != 0)
                last = wait == Wait::TimedOut ? Failure::TimedOut : Failure::Refused;
        }
        if (rc == 0)
            connected = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(addresses);
    if (connected < 0)
        Fail(last);
    return connected;
}

bool TWhoisClient::Query(std::string_view query, std::string &answer)
{
    using Clock = std::chrono::steady_clock;
    answer.clear();
    failure_ = Failure::None;
    const Clock::time_point start = Clock::now();
    const Clock::time_point queryDeadline = start + std::chrono::milliseconds(QueryTimeoutMs);
    const auto nearer = [&](int ms) { return std::min(queryDeadline, Clock::now() + std::chrono::milliseconds(ms)); };
    const int fd = Connect(nearer(ConnectTimeoutMs));
    if (fd < 0)
        return false;
    SocketCloser closer(fd);

    const auto failedWait = [this](Wait wait) {
        return Fail(wait == Wait::TimedOut ? Failure::TimedOut
                : wait == Wait::Cancelled  ? Failure::Cancelled
                                           : Failure::Reset);
    };
    std::string request(query);
    request += "\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const Wait wait = WaitFor(fd, POLLOUT, nearer(IdleTimeoutMs)); wait != Wait::Ready)
                return failedWait(wait);
        } else {
            return Fail(Failure::Reset);
        }
    }

    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (answer.size() + static_cast<size_t>(n) > MaxAnswerBytes)
                return Fail(Failure::TooLong);
            answer.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            return cancel_.IsRaised() ? Fail(Failure::Cancelled) : true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const Wait wait = WaitFor(fd, POLLIN, nearer(IdleTimeoutMs)); wait != Wait::Ready)
                return failedWait(wait);
        } else {
            return Fail(errno == ENOMEM || errno == ENOBUFS ? Failure::NoResources : Failure::Reset);
        }
    }
}
