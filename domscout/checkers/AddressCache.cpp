/*
 * Resolves host names to socket addresses through one process-wide cache. LookUpAddresses asks
 * getaddrinfo on a miss and stores the result; KnownAddresses only reads. Entries are keyed by
 * host alone, and the port is set in the caller's copy afterwards, so one entry serves every port.
 */
#include "checkers/AddressCache.h"

#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <unordered_map>

namespace {

struct Entry {
    std::vector<TSocketAddress> addresses;
    std::chrono::steady_clock::time_point lookedUp;
};

// Guards cache. It is held for map access only, not during getaddrinfo, so a slow lookup does not
// stall other threads; two threads may then look up the same host, and the later store wins.
std::mutex cacheLock;
std::unordered_map<std::string, Entry> cache;
constexpr size_t kMostHosts = 4096;

void SetPort(TSocketAddress &entry, uint16_t port)
{
    if (entry.family == AF_INET)
        reinterpret_cast<sockaddr_in &>(entry.address).sin_port = htons(port);
    else if (entry.family == AF_INET6)
        reinterpret_cast<sockaddr_in6 &>(entry.address).sin6_port = htons(port);
}

// The caller must pass `addresses` empty, because the result is simply whether it holds something
// afterwards.
bool FromCache(
    const std::string &host, std::chrono::steady_clock::time_point now, std::vector<TSocketAddress> &addresses)
{
    std::lock_guard guard(cacheLock);
    // An entry exactly kAddressLifetime old is already stale. It is not erased here; the next
    // successful lookup overwrites it.
    if (const auto found = cache.find(host); found != cache.end() && now - found->second.lookedUp < kAddressLifetime)
        addresses = found->second.addresses;
    return !addresses.empty();
}

} // namespace

bool KnownAddresses(const std::string &host, uint16_t port, std::vector<TSocketAddress> &addresses)
{
    addresses.clear();
    if (!FromCache(host, std::chrono::steady_clock::now(), addresses))
        return false;
    for (TSocketAddress &entry : addresses)
        SetPort(entry, port);
    return true;
}

LookupResult LookUpAddresses(const std::string &host, uint16_t port, std::vector<TSocketAddress> &addresses)
{
    addresses.clear();
    const auto now = std::chrono::steady_clock::now();
    if (!FromCache(host, now, addresses)) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // One socket type, or getaddrinfo would list the same address once for each type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        const int lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
        if (lookup != 0)
            return lookup == EAI_MEMORY || lookup == EAI_SYSTEM ? LookupResult::NoResources : LookupResult::NotFound;
        for (const addrinfo *item = list; item; item = item->ai_next) {
            if (item->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            TSocketAddress entry;
            std::memcpy(&entry.address, item->ai_addr, item->ai_addrlen);
            entry.length = item->ai_addrlen;
            entry.family = item->ai_family;
            addresses.push_back(entry);
        }
        ::freeaddrinfo(list);
        if (addresses.empty())
            return LookupResult::NotFound;
        std::lock_guard guard(cacheLock);
        // When full, the whole map is dropped rather than the oldest entry picked out; the cost is
        // a few repeated lookups.
        if (cache.size() >= kMostHosts)
            cache.clear();
        cache[host] = Entry{addresses, now};
    }
    for (TSocketAddress &entry : addresses)
        SetPort(entry, port);
    return LookupResult::Found;
}
