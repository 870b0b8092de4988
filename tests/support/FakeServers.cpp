#include "FakeServers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

LoopbackServer::LoopbackServer(int poolSize) : poolSize_(poolSize)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port stays 0 in the zeroed address, so the kernel picks a free one, and getsockname
    // reads it back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listenFd_, 512) != 0)
        throw std::runtime_error("fake server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer()
{
    Stop();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    ::close(stopFd_);
}

void LoopbackServer::Start()
{
    for (int i = 0; i < poolSize_; ++i)
        pool_.emplace_back([this] { PoolLoop(); });
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

std::string LoopbackServer::Address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::Stop()
{
    {
        std::lock_guard guard(lock_);
        if (stopping_)
            return;
        // Set under the lock so that a worker can't check the flag, miss the change and then sleep
        // through the notification.
        stopping_ = true;
    }
    const uint64_t one = 1;
    // Never read back, so the descriptor stays readable and each present or later poll on it
    // returns at once.
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    ready_.notify_all();
    // Joined before the close, as this thread polls listenFd_ and is the one that fills pending_.
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listenFd_); // connections to the port are refused from now on
    listenFd_ = -1;
    for (std::thread &thread : pool_)
        thread.join();
    pool_.clear();
    for (int fd : pending_)
        ::close(fd);
    pending_.clear();
}

void LoopbackServer::AcceptLoop()
{
    for (;;) {
        // Both revents start at 0, so a poll interrupted by a signal falls through to the next
        // round.
        pollfd items[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(items, 2, -1) < 0 && errno != EINTR)
            return;
        if (items[1].revents)
            return;
        if (!items[0].revents)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard guard(lock_);
        pending_.push_back(fd);
        ready_.notify_one();
    }
}

void LoopbackServer::PoolLoop()
{
    for (;;) {
        int fd = -1;
        {
            std::unique_lock guard(lock_);
            ready_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
            // Stopping wins over queued work: connections still waiting are left for Stop to
            // close.
            if (stopping_)
                return;
            fd = pending_.front();
            pending_.pop_front();
        }
        // Runs without the lock, so as many connections are served at once as the pool has
        // threads; with 32, a 33rd waits in pending_ until a Serve returns.
        Serve(fd);
        ::close(fd);
    }
}

bool LoopbackServer::WaitReadable(int fd) const
{
    pollfd items[2] = {{fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    while (::poll(items, 2, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A stop wins even when fd is readable too. A peer that closed also makes fd readable, and the
    // recv that follows then returns 0.
    return items[1].revents == 0;
}

bool LoopbackServer::Sleep(int ms) const
{
    pollfd item{stopFd_, POLLIN, 0};
    return ::poll(&item, 1, ms) == 0;
}

std::string LoopbackServer::ReadUntil(int fd, const std::string &terminator, size_t limit) const
{
    std::string data;
    char buffer[4096];
    // An empty terminator reads until the peer closes or the limit is reached. The size is checked
    // between reads, so the result can run past limit by less than one buffer, and bytes after the
    // terminator are kept.
    while (data.size() < limit && (terminator.empty() || data.find(terminator) == std::string::npos)) {
        if (!WaitReadable(fd))
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

void LoopbackServer::SendAll(int fd, const std::string &bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // could end the process. A send may take only part, so the loop goes on from sent.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

FakeWhoisServer::FakeWhoisServer(Responder responder, int poolSize)
    : LoopbackServer(poolSize), responder_(std::move(responder))
{
    Start();
}

FakeWhoisServer::~FakeWhoisServer()
{
    Stop();
}

void FakeWhoisServer::SetDelayMs(int ms)
{
    std::lock_guard guard(dataLock_);
    delayMs_ = ms;
}

std::vector<std::string> FakeWhoisServer::Queries() const
{
    std::lock_guard guard(dataLock_);
    return queries_;
}

std::vector<std::chrono::steady_clock::time_point> FakeWhoisServer::QueryTimes() const
{
    std::lock_guard guard(dataLock_);
    return queryTimes_;
}

size_t FakeWhoisServer::QueryCount() const
{
    std::lock_guard guard(dataLock_);
    return queries_.size();
}

size_t FakeWhoisServer::ConnectionCount() const
{
    std::lock_guard guard(dataLock_);
    return connections_;
}

void FakeWhoisServer::SetRefuseWhile(std::function<bool()> refuse)
{
    std::lock_guard guard(dataLock_);
    refuseWhile_ = std::move(refuse);
}

void FakeWhoisServer::SetSilentAfterMs(int ms)
{
    std::lock_guard guard(dataLock_);
    silentAfterMs_ = ms;
}

void FakeWhoisServer::SetDripMs(int ms)
{
    std::lock_guard guard(dataLock_);
    dripMs_ = ms;
}

size_t FakeWhoisServer::RefusedCount() const
{
    std::lock_guard guard(dataLock_);
    return refused_;
}

namespace {

// Closing now sends a reset instead of an orderly end.
void ResetOnClose(int fd)
{
    // Linger on with a zero timeout makes close drop unsent data and send RST; Serve still has to
    // return so that PoolLoop closes fd.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

} // namespace

void FakeWhoisServer::Serve(int fd)
{
    std::function<bool()> refuse;
    {
        std::lock_guard guard(dataLock_);
        refuse = refuseWhile_;
    }
    // Called on a copy and outside dataLock_, so the callback may take its own lock, as
    // FakeRegistry's does, or ask this server for its counts.
    if (refuse && refuse()) {
        std::lock_guard guard(dataLock_);
        ++refused_;
        ResetOnClose(fd);
        return;
    }
    std::string line = ReadUntil(fd, "\r\n");
    const size_t end = line.find("\r\n");
    if (end != std::string::npos)
        line.resize(end);
    int delay = 0;
    int drip = 0;
    {
        std::lock_guard guard(dataLock_);
        drip = dripMs_;
        const auto now = std::chrono::steady_clock::now();
        ++connections_;
        // Recorded before any delay or reset, so queries that never get an answer count as well,
        // and a client that closes without sending leaves an empty line.
        queries_.push_back(line);
        queryTimes_.push_back(now);
        if (!firstQuery_)
            firstQuery_ = now;
        delay = delayMs_;
        // With 500 set, a query 499 ms after the first is still answered and one at 500 ms is
        // held; this overrides the delay, even ResetConnection.
        if (silentAfterMs_ >= 0 && now - *firstQuery_ >= std::chrono::milliseconds(silentAfterMs_))
            delay = NeverAnswer;
    }
    if (delay == ResetConnection) {
        ResetOnClose(fd);
        return;
    }
    if (delay < 0) {
        WaitReadable(fd); // until the client goes away or the server stops
        return;
    }
    if (delay > 0 && !Sleep(delay))
        return;
    const std::string answer = responder_ ? responder_(line) : std::string();
    // The index wraps, so "abc" goes out as a, b, c, a, b and so on, with a pause before each
    // byte. An empty answer must skip the loop, whose modulo needs a size above 0.
    if (drip > 0 && !answer.empty()) {
        // Until the server stops or the client goes away.
        for (size_t at = 0; Sleep(drip); at = (at + 1) % answer.size()) {
            if (::send(fd, answer.data() + at, 1, MSG_NOSIGNAL) <= 0)
                return;
        }
        return;
    }
    SendAll(fd, answer);
}

FakeHttpServer::FakeHttpServer(Handler handler, int poolSize) : LoopbackServer(poolSize), handler_(std::move(handler))
{
    Start();
}

FakeHttpServer::~FakeHttpServer()
{
    Stop();
}

void FakeHttpServer::SetNeverAnswer(bool never)
{
    std::lock_guard guard(dataLock_);
    neverAnswer_ = never;
}

std::vector<FakeHttpServer::Request> FakeHttpServer::Requests() const
{
    std::lock_guard guard(dataLock_);
    return requests_;
}

namespace {

std::string Gzip(const std::string &data)
{
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of the zlib
    // ones.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

const char *ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

void FakeHttpServer::Serve(int fd)
{
    const std::string head = ReadUntil(fd, "\r\n\r\n");
    Request request;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    request.requestLine = line;
    const size_t firstBlank = line.find(' ');
    const size_t secondBlank = line.find(' ', firstBlank + 1);
    // For "GET /a HTTP/1.0" the blanks are at 3 and 6, so substr(4, 2) gives "/a". Without a
    // second blank the count is huge and substr stops at the line's end.
    if (firstBlank != std::string::npos)
        request.target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char &c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        request.headers[name] = line.substr(valueStart);
    }
    bool never = false;
    {
        std::lock_guard guard(dataLock_);
        requests_.push_back(request);
        never = neverAnswer_;
    }
    if (never) {
        WaitReadable(fd);
        return;
    }
    // Pool threads call the handler without a lock, so it may run for several requests at once.
    Response response = handler_(request);
    std::string body = response.gzip ? Gzip(response.body) : response.body;
    std::string reply = "HTTP/1.0 " + std::to_string(response.status) + " " + ReasonOf(response.status) + "\r\n";
    for (const std::string &header : response.headers)
        reply += header + "\r\n";
    if (response.gzip)
        reply += "Content-Encoding: gzip\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    SendAll(fd, reply);
}

std::string ReadFixtureFile(const std::string &relativePath)
{
    // A file that can't be opened gives an empty string, not an error.
    std::ifstream file(std::string(FIXTURES_DIR) + "/" + relativePath, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

// server_ is declared last, so its threads start after the other members are built and are joined
// before those are destroyed.
FakeRegistry::FakeRegistry(
    double perSecond, std::function<bool(const std::string &)> isFree, RegistryBehaviour behaviour)
    : perSecond_(perSecond), isFree_(std::move(isFree)), behaviour_(std::move(behaviour)), tokens_(perSecond),
      server_([this](const std::string &name) { return Answer(name); }, 64)
{
    if (behaviour_.penalty == RegistryBehaviour::Penalty::Refusing)
        server_.SetRefuseWhile([this] { return Refusing(); });
}

bool FakeRegistry::Refusing() const
{
    std::lock_guard guard(lock_);
    return std::chrono::steady_clock::now() < penaltyUntil_;
}

std::string FakeRegistry::Answer(const std::string &name)
{
    using Clock = std::chrono::steady_clock;
    std::lock_guard guard(lock_);
    const Clock::time_point now = Clock::now();
    // The bucket isn't touched during a penalty, so the first query after it is credited with the
    // whole pause, up to one second's worth.
    if (now < penaltyUntil_) {
        // A refusing registry answers here only what it took just before its penalty.
        if (behaviour_.penalty == RegistryBehaviour::Penalty::Silent)
            return {};
        ++throttled_;
        return behaviour_.throttleText;
    }
    // At 5 a second with 0.2 tokens left, a query 300 ms later finds 0.2 + 0.3 * 5 = 1.7, is
    // answered and leaves 0.7; a long pause still gives no more than 5.
    tokens_ = std::min(perSecond_, tokens_ + std::chrono::duration<double>(now - refilled_).count() * perSecond_);
    refilled_ = now;
    if (tokens_ < 1) {
        ++throttled_;
        // The window is fixed to the throttled query that opened it; one more than a second later
        // opens a new window and counts as its first strike.
        if (now - strikeWindow_ > std::chrono::seconds(1)) {
            strikeWindow_ = now;
            strikesInWindow_ = 0;
        }
        // The query that reaches the limit still gets the throttle text; the penalty holds from
        // the next one on.
        if (++strikesInWindow_ >= behaviour_.strikes)
            penaltyUntil_ = now + std::chrono::milliseconds(behaviour_.penaltyMs);
        return behaviour_.throttleText;
    }
    tokens_ -= 1;
    ++answered_;
    // isFree_ runs with lock_ held, so it is called for one query at a time and must not call
    // Answered or Throttled, which take the same lock.
    return isFree_(name) ? "NOT FOUND\r\n" : RegisteredAnswer(name);
}

size_t FakeRegistry::Answered() const
{
    std::lock_guard guard(lock_);
    return answered_;
}

size_t FakeRegistry::Throttled() const
{
    std::lock_guard guard(lock_);
    return throttled_;
}

RefusingRegistry::RefusingRegistry()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        throw std::runtime_error("refusing registry cannot bind");
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
}

RefusingRegistry::~RefusingRegistry()
{
    ::close(fd_);
}

std::string RefusingRegistry::Address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::unique_ptr<FakeWhoisServer> ResettingRegistry()
{
    auto server = std::make_unique<FakeWhoisServer>();
    server->SetDelayMs(FakeWhoisServer::ResetConnection);
    return server;
}

std::unique_ptr<FakeWhoisServer> GarbageRegistry()
{
    return std::make_unique<FakeWhoisServer>([](const std::string &) { return kGarbageAnswer; });
}

std::unique_ptr<FakeWhoisServer> FadingRegistry(FakeWhoisServer::Responder responder, int answeringMs)
{
    auto server = std::make_unique<FakeWhoisServer>(std::move(responder));
    server->SetSilentAfterMs(answeringMs);
    return server;
}
