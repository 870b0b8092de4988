/*
 * Makes HTTP GETs as coroutines by driving libcurl's multi interface from an event loop. A fetch
 * configures an easy handle, adds it to the multi handle and suspends; curl then asks for socket
 * watches and timers through two callbacks, and each loop event is fed back to curl. Finished
 * transfers are then collected and their coroutines resumed, while a cancelled loop resumes them
 * without a result. TLS sessions and DNS answers sit in one process-wide share guarded by mutexes,
 * so curl's global start must come before any other handle is made.
 */
#include "checkers/WebTransfers.h"

#include "checkers/Outcome.h"
#include "util/TextTools.h"

#include <curl/curl.h>
#include <sys/epoll.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

void EnsureCurlStarted()
{
    // curl_global_init is not thread-safe; a function-local static is.
    static CurlGlobal global;
}

// TLS sessions and looked-up addresses, shared by every loop.
class SharedCaches {
public:
    SharedCaches() : share_(curl_share_init())
    {
        // Without a share the handle stays null, and curl takes a null CURLOPT_SHARE as sharing
        // nothing, so requests still work but without common caches.
        if (!share_)
            return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
        // Curl hands this pointer back to Lock and Unlock, so the object must stay at one address;
        // the function-local static in SharedCacheHandle ensures that.
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~SharedCaches() { curl_share_cleanup(share_); }
    CURLSH *Handle() const { return share_; }

private:
    static void Lock(CURL *, curl_lock_data data, curl_lock_access, void *user)
    {
        // Locked here and released in a separate callback, so a scoped guard cannot be used.
        static_cast<SharedCaches *>(user)->locks_[Slot(data)].lock();
    }
    static void Unlock(CURL *, curl_lock_data data, void *user)
    {
        static_cast<SharedCaches *>(user)->locks_[Slot(data)].unlock();
    }
    // The remainder keeps the index inside locks_. Each kind of data has its own mutex as long as
    // its number is below kSlots, so a DNS lookup does not wait for the TLS session cache.
    static size_t Slot(curl_lock_data data) { return static_cast<size_t>(data) % kSlots; }

    static constexpr size_t kSlots = 8;
    CURLSH *share_;
    std::mutex locks_[kSlots];
};

CURLSH *SharedCacheHandle()
{
    EnsureCurlStarted();
    static SharedCaches caches; // after the global start, so ended before its clean-up
    return caches.Handle();
}

// Atomic because the count is for the whole process, whose loops may run on different threads.
std::atomic<uint64_t> connectionsOpened{0};

struct BodySink {
    std::string *body;
    size_t limit;
    bool tooBig = false;
};

// Appends one piece of the body. Curl passes data already decompressed, so the limit holds for the
// unpacked size, not for the bytes on the wire.
size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<BodySink *>(user);
    const size_t bytes = size * count;
    // A body of exactly the limit passes: with a limit of 10 and 6 bytes held, 4 more fit, while 5
    // more make 11 and fail the transfer.
    if (sink->body->size() + bytes > sink->limit) {
        sink->tooBig = true;
        return 0; // makes curl fail the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Folds curl's codes into the coarser reasons callers act on; a code not listed becomes Network.
// An oversized body does not get its reason here, since Fetch checks the sink first.
ReasonCode FailureReasonOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return ReasonCode::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ReasonCode::Lookup;
    case CURLE_COULDNT_CONNECT:
        return ReasonCode::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return ReasonCode::Timeout;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return ReasonCode::Reset;
    case CURLE_OUT_OF_MEMORY:
        return ReasonCode::NoResources;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return ReasonCode::TlsFailed;
    case CURLE_TOO_MANY_REDIRECTS:
        return ReasonCode::Redirects;
    case CURLE_HTTP_RETURNED_ERROR:
        return ReasonCode::HttpStatus;
    default:
        return ReasonCode::Network;
    }
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Curl copies the string options, so temporaries such as the proxy address may go afterwards. It
// keeps only pointers to the header list and the sink, so both must outlive the transfer; Fetch
// holds them in its coroutine frame.
void SetUp(CURL *e, const TWebSettings &settings, const std::string &url, bool failOnError, curl_slist *headers,
    BodySink &sink)
{
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_USERAGENT, settings.UserAgent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
        static_cast<long>(settings.PreferHttp2 ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_0));
    // Rather a stream on a connection being opened than one more connection
    // (HTTP/2 is only ever offered over TLS).
    if (settings.PreferHttp2 && AsciiLower(std::string_view(url).substr(0, 8)) == "https://")
        curl_easy_setopt(e, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(settings.MaxRedirects));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings.TimeoutMs);
    // A read time-out: fail when nothing arrives for that long.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Curl counts this in whole seconds and 0 switches the check off, so the value is rounded up:
    // 500 ms becomes 1 second, 1500 ms becomes 2, and 40000 ms stays 40.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, (settings.TimeoutMs + 999) / 1000);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // When set, a status of 400 or above ends the transfer as CURLE_HTTP_RETURNED_ERROR; otherwise
    // it is delivered as an ordinary reply.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, failOnError ? 1L : 0L);
    if (settings.TotalTimeoutMs > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings.TotalTimeoutMs);
    // Keeps curl from using signals for time-outs, which act on the whole process and do not mix
    // with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SHARE, SharedCacheHandle());
    if (!settings.CaFile.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, settings.CaFile.c_str());
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, TWebTransfers::RedirectProtocolsFor(url));
    const TWebProxy &proxy = settings.Proxy;
    if (proxy.enabled) {
        const std::string address = "http://" + proxy.host + ":" + std::to_string(proxy.port);
        curl_easy_setopt(e, CURLOPT_PROXY, address.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, ""); // not even a proxy from the environment
    }
}

} // namespace

TWebProxy::~TWebProxy()
{
    WipeSecret(password);
}

// State of one request, living in the frame of its Fetch; transfers_ holds only a plain pointer to
// it. A pendingId of 0 means no cancel callback is registered with the loop.
struct TWebTransfers::Transfer {
    std::coroutine_handle<> waiter;
    uint64_t pendingId = 0;
    std::optional<CURLcode> result; // once done
    bool cancelled = false;
};

// Suspends Fetch until CollectDone stores a result or the loop's cancel callback runs. Whichever
// comes first takes the waiter and leaves null, so the coroutine is resumed only once.
struct TWebTransfers::DoneAwaiter {
    TWebTransfers &transfers;
    Transfer &transfer;
    CURL *easy;
    bool await_ready() const { return transfer.result.has_value() || transfers.loop_.Cancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        transfer.waiter = handle;
        transfer.pendingId = transfers.loop_.AddPending([this] {
            transfer.pendingId = 0;
            transfer.cancelled = true;
            transfers.loop_.Resume(std::exchange(transfer.waiter, nullptr));
        });
    }
    void await_resume()
    {
        // If the loop was already cancelled, await_ready skips the suspension and no callback sets
        // the mark, so it is set here.
        if (!transfer.result)
            transfer.cancelled = true;
    }
};

TWebTransfers::TWebTransfers(TEventLoop &loop) : loop_(loop)
{
    // Called for its side effect: it runs curl's global start before the first multi handle is
    // made.
    SharedCacheHandle();
    multi_ = curl_multi_init();
    if (!multi_)
        throw std::runtime_error("cannot create an HTTP client");
    CURLM *multi = static_cast<CURLM *>(multi_);
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &OnSocket);
    // The callbacks get this raw pointer back, so the object must not move while the multi handle
    // lives.
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &OnTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
}

TWebTransfers::~TWebTransfers()
{
    // The timer's callback captures this object, so it must not fire after the destructor. The
    // loop is held by reference and has to outlive this object.
    if (timer_)
        loop_.CancelTimer(*timer_);
    curl_multi_cleanup(static_cast<CURLM *>(multi_));
}

uint64_t TWebTransfers::ConnectionsOpened()
{
    return connectionsOpened;
}

const char *TWebTransfers::RedirectProtocolsFor(std::string_view url)
{
    return AsciiLower(url.substr(0, 8)) == "https://" ? "https" : "http,https";
}

// Curl calls this whenever its interest in a socket changes. The request is translated into epoll
// events, and the watch translates what was seen back into curl's flags for Act.
int TWebTransfers::OnSocket(void *, int socket, int what, void *self, void *)
{
    auto *transfers = static_cast<TWebTransfers *>(self);
    if (what == CURL_POLL_REMOVE) {
        transfers->loop_.Unwatch(socket);
        return 0;
    }
    uint32_t events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
        events |= EPOLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
        events |= EPOLLOUT;
    transfers->loop_.Watch(socket, events, [transfers, socket](uint32_t seen) {
        int flags = 0;
        if (seen & EPOLLIN)
            flags |= CURL_CSELECT_IN;
        if (seen & EPOLLOUT)
            flags |= CURL_CSELECT_OUT;
        // Epoll reports these two even when they were not asked for; passing them on lets curl
        // notice a broken connection.
        if (seen & (EPOLLERR | EPOLLHUP))
            flags |= CURL_CSELECT_ERR;
        transfers->Act(socket, flags);
    });
    return 0;
}

// Curl wants one timer per multi handle, so a new request replaces the old timer and a negative
// time-out only removes it. Zero goes through the loop as well, because curl must not be
// re-entered from its own callback.
int TWebTransfers::OnTimer(void *, long timeoutMs, void *self)
{
    auto *transfers = static_cast<TWebTransfers *>(self);
    if (transfers->timer_)
        transfers->loop_.CancelTimer(*std::exchange(transfers->timer_, std::nullopt));
    if (timeoutMs >= 0) {
        transfers->timer_
            = transfers->loop_.AddTimer(TEventLoop::Clock::now() + std::chrono::milliseconds(timeoutMs), [transfers] {
                  // Cleared before Act, since curl may call OnTimer from inside it and would
                  // otherwise find the id of a timer that has already fired.
                  transfers->timer_.reset();
                  transfers->Act(CURL_SOCKET_TIMEOUT, 0);
              });
    }
    return 0;
}

void TWebTransfers::Act(int socket, int flags)
{
    int running = 0;
    // May call OnSocket and OnTimer before it returns. Finished transfers are only queued as
    // messages, hence the collection right after.
    curl_multi_socket_action(static_cast<CURLM *>(multi_), socket, flags, &running);
    CollectDone();
}

void TWebTransfers::CollectDone()
{
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(static_cast<CURLM *>(multi_), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto found = transfers_.find(message->easy_handle);
        if (found == transfers_.end())
            continue;
        Transfer &transfer = *found->second;
        // Copied before the waiter is resumed: Fetch then removes the handle from the multi
        // handle, which invalidates the message.
        transfer.result = message->data.result;
        // Withdraws the cancel callback, so that a later cancellation does not touch a request
        // that is already finished.
        if (transfer.pendingId)
            loop_.RemovePending(std::exchange(transfer.pendingId, 0));
        if (transfer.waiter)
            loop_.Resume(std::exchange(transfer.waiter, nullptr));
    }
}

// Runs one request from set-up to result. The failure fields are filled in ahead of each step that
// may return early, so an early return already carries the right reason.
Task<TWebResult> TWebTransfers::Fetch(const TWebSettings &settings, std::string url, bool failOnError)
{
    TWebResult result;
    result.failure = ReasonCode::Stopped;
    result.errorText = "cancelled";
    if (loop_.Cancelled())
        co_return result;
    EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
    result.failure = ReasonCode::NoResources;
    result.errorText = "out of memory";
    if (!easy)
        co_return result;
    HeaderList headers(nullptr, &curl_slist_free_all);
    for (const std::string &header : settings.Headers)
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    BodySink sink{&result.reply.body, settings.MaxBodyBytes};
    CURL *e = easy.get();
    SetUp(e, settings, url, failOnError, headers.get(), sink);

    Transfer transfer;
    CURLM *multi = static_cast<CURLM *>(multi_);
    if (curl_multi_add_handle(multi, e) != CURLM_OK)
        co_return result;
    transfers_.emplace(e, &transfer);
    co_await DoneAwaiter{*this, transfer, e};
    // The map entry points into this frame, and an easy handle must leave its multi handle before
    // it is cleaned up, so both are undone before any return below.
    transfers_.erase(e);
    curl_multi_remove_handle(multi, e);

    // Counts the new connections this request needed, redirects included; a reused connection adds
    // 0. It stands before the cancel check, so cancelled requests are counted too.
    long opened = 0;
    if (curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK && opened > 0)
        connectionsOpened += static_cast<uint64_t>(opened);
    if (transfer.cancelled || !transfer.result) {
        // Starts from an empty result to drop any part of the body received before the
        // cancellation.
        result = TWebResult{};
        result.failure = ReasonCode::Stopped;
        result.errorText = "cancelled";
        co_return result;
    }
    const CURLcode code = *transfer.result;
    result.answered = code == CURLE_OK && !sink.tooBig;
    // Tested before the code, because curl reports a refused write only as a general write error.
    if (sink.tooBig) {
        result.failure = ReasonCode::TooLong;
        result.errorText = "answer too long";
    } else if (code != CURLE_OK) {
        result.failure = FailureReasonOf(code);
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        result.errorText = code == CURLE_HTTP_RETURNED_ERROR ? "HTTP " + std::to_string(status)
                                                             : std::string(curl_easy_strerror(code));
    } else {
        result.failure = ReasonCode::None;
        result.errorText.clear();
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.reply.status);
        curl_header *header = nullptr;
        // The -1 selects the last response, so a Retry-After sent with a redirect on the way is
        // ignored. Error statuses reach this branch only when failOnError is off.
        if (curl_easy_header(e, "Retry-After", 0, CURLH_HEADER, -1, &header) == CURLHE_OK && header) {
            char *end = nullptr;
            // Past the range strtoll saturates, and the bound takes over.
            const long long seconds = std::strtoll(header->value, &end, 10);
            // Only a plain count of seconds is taken: "120" gives 120, while "120s" or an HTTP
            // date leaves retryAfter empty.
            if (end != header->value && *end == '\0' && seconds >= 0)
                result.reply.retryAfter = BoundedServerWait(std::chrono::seconds(seconds));
        }
    }
    // A partial body must not pass for an answer.
    if (!result.answered)
        result.reply.body.clear();
    co_return result;
}

// Works byte by byte, so a space becomes "%20" and the UTF-8 letter é becomes "%C3%A9". Slashes
// and percent signs are encoded too: pass one component, not a whole URL, and encode it once.
std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, since a negative char would make the shift below index outside kHex.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}
