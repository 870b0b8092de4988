#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <vector>

// A server's addresses, looked up once and kept a few minutes: a run asks
// the same few whois servers thousands of times, and a lookup per query
// would cost more system calls than the query itself. Failed look-ups are
// not kept. Thread-safe.
struct TSocketAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = 0;
};

enum class LookupResult { Found, NotFound, NoResources };

// The addresses of `host` (a name or a numeric address) with `port` set.
LookupResult LookUpAddresses(const std::string &host, uint16_t port, std::vector<TSocketAddress> &addresses);

// The addresses of `host` when they are known already: false, without a
// lookup, when they are not.
bool KnownAddresses(const std::string &host, uint16_t port, std::vector<TSocketAddress> &addresses);

// How long a looked-up name is kept.
inline constexpr std::chrono::minutes kAddressLifetime{5};
