#include "checkers/WhoisClient.h"

#include "checkers/AddressCache.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Wake = TEventLoop::Wake;

bool OutOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

struct Lookup {
    LookupResult result = LookupResult::NotFound;
    std::vector<TSocketAddress> addresses;
};

Lookup LookUp(const std::string &host, uint16_t port)
{
    Lookup lookup;
    lookup.result = LookUpAddresses(host, port, lookup.addresses);
    return lookup;
}

TWhoisExchange Failed(WhoisFailure failure)
{
    return TWhoisExchange{failure, {}};
}

int PendingError(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

WhoisFailure FailureOfWait(Wake wake)
{
    return wake == Wake::TimedOut ? WhoisFailure::TimedOut : WhoisFailure::Cancelled;
}

} // namespace

Task<TWhoisExchange> ExchangeWhois(TEventLoop &loop, TWhoisTarget target, std::string query)
{
    if (target.host.empty())
        co_return Failed(WhoisFailure::Lookup);
    if (loop.Cancelled())
        co_return Failed(WhoisFailure::Cancelled);
    const Clock::time_point start = Clock::now();
    const Clock::time_point queryDeadline = start + std::chrono::milliseconds(target.queryTimeoutMs);
    const auto nearer = [&](int ms) { return std::min(queryDeadline, Clock::now() + std::chrono::milliseconds(ms)); };

    // A run asks the same few servers over and over: their addresses are
    // known after the first lookup, which alone runs elsewhere.
    Lookup lookup;
    if (KnownAddresses(target.host, target.port, lookup.addresses)) {
        lookup.result = LookupResult::Found;
    } else {
        // Named: a lambda written inside a co_await is destroyed twice by
        // the compilers we build with.
        auto lookUp = [host = target.host, port = target.port] { return LookUp(host, port); };
        std::optional<Lookup> done = co_await loop.Elsewhere(std::move(lookUp));
        if (!done)
            co_return Failed(WhoisFailure::Cancelled);
        lookup = std::move(*done);
    }
    if (lookup.result == LookupResult::NotFound)
        co_return Failed(WhoisFailure::Lookup);
    if (lookup.result == LookupResult::NoResources)
        co_return Failed(WhoisFailure::NoResources);

    const std::string request = query + "\r\n";
    WhoisFailure last = WhoisFailure::Refused;
    for (const TSocketAddress &address : lookup.addresses) {
        const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            last = OutOfResources(errno) ? WhoisFailure::NoResources : WhoisFailure::Refused;
            continue;
        }
        TEventLoop::Socket socket(loop, fd);
        if (!socket.Valid()) {
            last = WhoisFailure::NoResources;
            continue;
        }
        // The request goes out at once, before the connection is known to
        // be up: on a near server it is, and the wait for it is saved. A
        // send that finds it still connecting waits for it; an error before
        // it was up is a refusal.
        bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address.address), address.length) == 0;
        if (!connected && errno != EINPROGRESS) {
            last = OutOfResources(errno) ? WhoisFailure::NoResources : WhoisFailure::Refused;
            continue;
        }
        bool nextAddress = false;
        size_t sent = 0;
        while (sent < request.size() && !nextAddress) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                connected = true;
                sent += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                socket.Clear(EPOLLOUT);
                const Wake wake = co_await socket.WaitFor(
                    EPOLLOUT, nearer(connected ? target.idleTimeoutMs : target.connectTimeoutMs));
                if (wake == Wake::Cancelled)
                    co_return Failed(WhoisFailure::Cancelled);
                if (wake == Wake::TimedOut && connected)
                    co_return Failed(WhoisFailure::TimedOut);
                if (connected && (socket.Seen() & EPOLLERR)) {
                    // Read out, or it would end the next wait at once again.
                    if (const int error = PendingError(fd); error != 0)
                        co_return Failed(OutOfResources(error) ? WhoisFailure::NoResources : WhoisFailure::Reset);
                    socket.Clear(EPOLLERR);
                }
                if (!connected) {
                    // Writable without an error: connected. A refusal shows
                    // as an error (or a hang-up) on the socket.
                    if (wake == Wake::TimedOut)
                        last = WhoisFailure::TimedOut;
                    else if (socket.Seen() & (EPOLLERR | EPOLLHUP))
                        last = WhoisFailure::Refused;
                    else
                        connected = true;
                    nextAddress = !connected;
                }
            } else if (!connected) {
                last = OutOfResources(errno) ? WhoisFailure::NoResources : WhoisFailure::Refused;
                nextAddress = true;
            } else {
                co_return Failed(WhoisFailure::Reset);
            }
        }
        if (nextAddress)
            continue;

        TWhoisExchange exchange = co_await ReadWhoisAnswer(socket, queryDeadline, target.idleTimeoutMs);
        if (exchange.failure == WhoisFailure::None && loop.Cancelled())
            co_return Failed(WhoisFailure::Cancelled);
        co_return exchange;
    }
    co_return Failed(last);
}

Task<TWhoisExchange> ReadWhoisAnswer(
    TEventLoop::Socket &socket, std::chrono::steady_clock::time_point queryDeadline, int idleTimeoutMs)
{
    const int fd = socket.Fd();
    // Wait first, then read: a server answers after a while, so a read
    // straight away would only find nothing. Once the server's close has
    // been seen, a short read means the whole answer is in. An error
    // mark ends every wait at once, so it is always read out: the kernel
    // may raise it a moment before the hang-up that goes with it.
    TWhoisExchange exchange;
    char buffer[16384];
    for (;;) {
        const bool closedByServer = (socket.Seen() & (EPOLLRDHUP | EPOLLHUP)) != 0;
        const bool errorMarked = (socket.Seen() & EPOLLERR) != 0;
        if (!closedByServer && !errorMarked && !(socket.Seen() & EPOLLIN)) {
            const Clock::time_point idleDeadline = Clock::now() + std::chrono::milliseconds(idleTimeoutMs);
            const Wake wake = co_await socket.WaitFor(EPOLLIN, std::min(queryDeadline, idleDeadline));
            if (wake != Wake::Ready)
                co_return Failed(FailureOfWait(wake));
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (exchange.answer.size() + static_cast<size_t>(n) > kMostWhoisAnswerBytes)
                co_return Failed(WhoisFailure::TooLong);
            exchange.answer.append(buffer, static_cast<size_t>(n));
            if (static_cast<size_t>(n) < sizeof buffer) {
                if (closedByServer)
                    break;
                socket.Clear(EPOLLIN); // drained: the next bytes raise a new edge
            }
        } else if (n == 0) {
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            socket.Clear(EPOLLIN);
            if (closedByServer)
                break; // hung up and drained
            if (errorMarked) {
                if (const int error = PendingError(fd); error != 0)
                    co_return Failed(OutOfResources(error) ? WhoisFailure::NoResources : WhoisFailure::Reset);
                socket.Clear(EPOLLERR); // nothing to it: wait for the answer
            }
        } else {
            co_return Failed(OutOfResources(errno) ? WhoisFailure::NoResources : WhoisFailure::Reset);
        }
    }
    co_return exchange;
}

void TWhoisClient::Disconnect()
{
    std::lock_guard guard(loopLock_);
    cancelled_ = true;
    if (loop_)
        loop_->Cancel();
}

bool TWhoisClient::Enter(TEventLoop &loop)
{
    std::lock_guard guard(loopLock_);
    if (cancelled_)
        return false;
    loop_ = &loop;
    return true;
}

void TWhoisClient::Leave()
{
    std::lock_guard guard(loopLock_);
    loop_ = nullptr;
}

bool TWhoisClient::Query(std::string_view query, std::string &answer)
{
    std::optional<TWhoisExchange> result
        = Run<TWhoisExchange>([&](TEventLoop &loop) { return ExchangeWhois(loop, Target(), std::string(query)); });
    if (!result)
        result = TWhoisExchange{Failure::Cancelled, {}};
    failure_ = result->failure;
    answer = std::move(result->answer);
    return failure_ == Failure::None;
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
