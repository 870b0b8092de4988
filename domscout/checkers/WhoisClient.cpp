#include "checkers/WhoisClient.h"

#include "checkers/AddressCache.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

bool OutOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

} // namespace

void TWhoisClient::Disconnect()
{
    std::lock_guard guard(socketLock_);
    cancelled_ = true;
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

bool TWhoisClient::Cancelled() const
{
    std::lock_guard guard(socketLock_);
    return cancelled_;
}

bool TWhoisClient::Watch(int socket)
{
    std::lock_guard guard(socketLock_);
    if (cancelled_)
        return false;
    socket_ = socket;
    return true;
}

void TWhoisClient::Unwatch()
{
    std::lock_guard guard(socketLock_);
    socket_ = -1;
}

bool TWhoisClient::Fail(Failure failure)
{
    failure_ = Cancelled() ? Failure::Cancelled : failure;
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

// `seen` gets the events poll reported.
TWhoisClient::Wait TWhoisClient::WaitFor(
    int socket, short events, std::chrono::steady_clock::time_point deadline, short *seen)
{
    pollfd item{socket, static_cast<short>(events | POLLRDHUP), 0};
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        const int rc = ::poll(&item, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60000)));
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Error;
        }
        if (rc == 0)
            continue;
        if (seen)
            *seen = item.revents;
        if (Cancelled())
            return Wait::Cancelled;
        if (item.revents & (POLLERR | POLLNVAL))
            return Wait::Error;
        if (item.revents & events)
            return Wait::Ready;
        return Wait::Closed; // hung up with nothing to read or write
    }
}

int TWhoisClient::Connect(std::chrono::steady_clock::time_point deadline)
{
    if (Host.empty()) {
        Fail(Failure::Lookup);
        return -1;
    }
    if (Cancelled()) {
        Fail(Failure::Cancelled);
        return -1;
    }
    std::vector<TSocketAddress> addresses;
    switch (LookUpAddresses(Host, Port, addresses)) {
    case LookupResult::Found:
        break;
    case LookupResult::NotFound:
        Fail(Failure::Lookup);
        return -1;
    case LookupResult::NoResources:
        Fail(Failure::NoResources);
        return -1;
    }

    Failure last = Failure::Refused;
    for (const TSocketAddress &address : addresses) {
        const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            last = OutOfResources(errno) ? Failure::NoResources : Failure::Refused;
            continue;
        }
        if (!Watch(fd)) {
            ::close(fd);
            break;
        }
        bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address.address), address.length) == 0;
        if (!connected && errno == EINPROGRESS) {
            // Writable without an error: connected. A refusal shows as an
            // error (or a hang-up) on the socket.
            const Wait wait = WaitFor(fd, POLLOUT, deadline);
            connected = wait == Wait::Ready;
            if (!connected)
                last = wait == Wait::TimedOut ? Failure::TimedOut : Failure::Refused;
        } else if (!connected) {
            last = OutOfResources(errno) ? Failure::NoResources : Failure::Refused;
        }
        if (connected)
            return fd;
        Unwatch();
        ::close(fd);
        if (Cancelled())
            break;
    }
    Fail(last);
    return -1;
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
    struct Closer {
        TWhoisClient &client;
        int fd;
        ~Closer()
        {
            client.Unwatch();
            ::close(fd);
        }
    } closer{*this, fd};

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

    // Wait first, then read: a server answers after a while, so a read
    // straight away would only find nothing. Once the server's close has
    // been seen, a short read means the whole answer is in.
    char buffer[16384];
    bool closedByServer = false;
    for (;;) {
        if (!closedByServer) {
            short seen = 0;
            const Wait wait = WaitFor(fd, POLLIN, nearer(IdleTimeoutMs), &seen);
            if (wait != Wait::Ready && wait != Wait::Closed)
                return failedWait(wait);
            closedByServer = (seen & (POLLRDHUP | POLLHUP)) != 0;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (answer.size() + static_cast<size_t>(n) > MaxAnswerBytes)
                return Fail(Failure::TooLong);
            answer.append(buffer, static_cast<size_t>(n));
            if (closedByServer && static_cast<size_t>(n) < sizeof buffer)
                return Cancelled() ? Fail(Failure::Cancelled) : true;
        } else if (n == 0) {
            return Cancelled() ? Fail(Failure::Cancelled) : true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            closedByServer = false;
        } else {
            return Fail(OutOfResources(errno) ? Failure::NoResources : Failure::Reset);
        }
    }
}
