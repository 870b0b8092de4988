#include "checkers/WebClient.h"

#include "checkers/Outcome.h"
#include "checkers/TextTools.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <memory>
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

// TLS sessions and looked-up addresses, shared by every client.
class SharedCaches {
public:
    SharedCaches() : share_(curl_share_init())
    {
        if (!share_)
            return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~SharedCaches() { curl_share_cleanup(share_); }
    CURLSH *Handle() const { return share_; }

private:
    static void Lock(CURL *, curl_lock_data data, curl_lock_access, void *user)
    {
        static_cast<SharedCaches *>(user)->locks_[Slot(data)].lock();
    }
    static void Unlock(CURL *, curl_lock_data data, void *user)
    {
        static_cast<SharedCaches *>(user)->locks_[Slot(data)].unlock();
    }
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

std::atomic<uint64_t> connectionsOpened{0};

struct BodySink {
    std::string *body;
    size_t limit;
    bool tooBig = false;
};

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<BodySink *>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->tooBig = true;
        return 0; // makes curl fail the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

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
    default:
        return ReasonCode::Network;
    }
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

TWebClient::ProxySettings::~ProxySettings()
{
    WipeSecret(password);
}

uint64_t TWebClient::ConnectionsOpened()
{
    return connectionsOpened;
}

TWebClient::TWebClient()
{
    SharedCacheHandle();
    multi_ = curl_multi_init();
    if (!multi_)
        throw std::runtime_error("cannot create an HTTP client");
}

TWebClient::~TWebClient()
{
    std::lock_guard guard(wakeLock_);
    curl_multi_cleanup(static_cast<CURLM *>(multi_));
    multi_ = nullptr;
}

void TWebClient::Disconnect()
{
    cancelled_ = true;
    std::lock_guard guard(wakeLock_);
    if (multi_)
        curl_multi_wakeup(static_cast<CURLM *>(multi_));
}

const char *TWebClient::RedirectProtocolsFor(std::string_view url)
{
    return AsciiLower(url.substr(0, 8)) == "https://" ? "https" : "http,https";
}

bool TWebClient::Get(const std::string &url, std::string &body)
{
    return Perform(url, body, true, nullptr);
}

bool TWebClient::Fetch(const std::string &url, Reply &reply)
{
    reply = Reply{};
    return Perform(url, reply.body, false, &reply);
}

bool TWebClient::Perform(const std::string &url, std::string &body, bool failOnError, Reply *reply)
{
    body.clear();
    failureReason_ = ReasonCode::Stopped;
    errorText_ = "cancelled";
    if (cancelled_)
        return false;

    EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
    errorText_ = "out of memory";
    failureReason_ = ReasonCode::NoResources;
    if (!easy)
        return false;
    HeaderList headers(nullptr, &curl_slist_free_all);
    for (const std::string &header : Headers)
        headers.reset(curl_slist_append(headers.release(), header.c_str()));

    BodySink sink{&body, MaxBodyBytes};
    CURL *e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(e, CURLOPT_USERAGENT, UserAgent.c_str());
    curl_easy_setopt(
        e, CURLOPT_HTTP_VERSION, static_cast<long>(PreferHttp2 ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(MaxRedirects));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, TimeoutMs);
    // A read time-out: fail when nothing arrives for that long.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, (TimeoutMs + 999) / 1000);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(e, CURLOPT_FAILONERROR, failOnError ? 1L : 0L);
    if (TotalTimeoutMs > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, TotalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_SHARE, SharedCacheHandle());
    if (!CaFile.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, CaFile.c_str());
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocolsFor(url));
    if (Proxy.enabled) {
        const std::string proxy = "http://" + Proxy.host + ":" + std::to_string(Proxy.port);
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, Proxy.user.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, Proxy.password.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, ""); // not even a proxy from the environment
    }

    CURLM *multi = static_cast<CURLM *>(multi_);
    if (curl_multi_add_handle(multi, e) != CURLM_OK)
        return false;
    int running = 1;
    bool ok = false;
    while (!cancelled_) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0) {
            int queued = 0;
            CURLMsg *message = curl_multi_info_read(multi, &queued);
            ok = message && message->msg == CURLMSG_DONE && message->data.result == CURLE_OK;
            if (message && message->msg == CURLMSG_DONE)
                failureReason_ = FailureReasonOf(message->data.result);
            if (message && message->msg == CURLMSG_DONE && !ok) {
                long status = 0;
                curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
                errorText_ = message->data.result == CURLE_HTTP_RETURNED_ERROR
                    ? "HTTP " + std::to_string(status)
                    : std::string(curl_easy_strerror(message->data.result));
            }
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }
    long opened = 0;
    if (curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK && opened > 0)
        connectionsOpened += static_cast<uint64_t>(opened);
    if (ok && reply) {
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &reply->status);
        curl_header *header = nullptr;
        if (curl_easy_header(e, "Retry-After", 0, CURLH_HEADER, -1, &header) == CURLHE_OK && header) {
            char *end = nullptr;
            // Past the range strtoll saturates, and the bound takes over.
            const long long seconds = std::strtoll(header->value, &end, 10);
            if (end != header->value && *end == '\0' && seconds >= 0)
                reply->retryAfter = BoundedServerWait(std::chrono::seconds(seconds));
        }
    }
    curl_multi_remove_handle(multi, e);
    if (sink.tooBig) {
        errorText_ = "answer too long";
        failureReason_ = ReasonCode::TooLong;
    } else if (cancelled_) {
        errorText_ = "cancelled";
        failureReason_ = ReasonCode::Stopped;
    }
    ok = ok && !sink.tooBig && !cancelled_;
    if (ok) {
        errorText_.clear();
        failureReason_ = ReasonCode::None;
    }
    return ok;
}

std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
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
