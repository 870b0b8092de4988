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

bool TWhoisClient::WaitFor(int socket, short events)
{
    pollfd items[2] = {{socket, events, 0}, {cancel_.Descriptor(), POLLIN, 0}};
    for (;;) {
        const int rc = ::poll(items, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (items[1].revents != 0)
            return false;
        if (items[0].revents != 0)
            return true;
    }
}

int TWhoisClient::Connect()
{
    if (Host.empty() || cancel_.IsRaised())
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const std::string port = std::to_string(Port);
    if (::getaddrinfo(Host.c_str(), port.c_str(), &hints, &addresses) != 0)
        return -1;

    int connected = -1;
    for (addrinfo *address = addresses; address && connected < 0 && !cancel_.IsRaised(); address = address->ai_next) {
        const int fd
            = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0)
            continue;
        int rc = ::connect(fd, address->ai_addr, address->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT)) {
            int error = 0;
            socklen_t length = sizeof error;
            rc = (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) ? 0 : -1;
        }
        if (rc == 0)
            connected = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(addresses);
    return connected;
}

bool TWhoisClient::Query(std::string_view query, std::string &answer)
{
    answer.clear();
    const int fd = Connect();
    if (fd < 0)
        return false;
    SocketCloser closer(fd);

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
            if (!WaitFor(fd, POLLOUT))
                return false;
        } else {
            return false;
        }
    }

    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            const size_t room = MaxAnswerBytes - answer.size();
            answer.append(buffer, std::min(room, static_cast<size_t>(n)));
        } else if (n == 0) {
            return !cancel_.IsRaised();
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(fd, POLLIN))
                return false;
        } else {
            return false;
        }
    }
}
