#include "checkers/DnsCheck.h"

#include "checkers/SharedRandom.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>
#include <thread>

std::optional<std::string> TSystemResolver::LookupIPv4(const std::string &host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return std::nullopt;
    std::optional<std::string> address;
    for (addrinfo *entry = result; entry && !address; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr)
            continue;
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&ipv4->sin_addr.s_addr);
        address = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "."
            + std::to_string(bytes[3]);
    }
    ::freeaddrinfo(result);
    return address;
}

bool ResolveAddress(TResolver &resolver, const std::string &name, std::string &address)
{
    if (name.size() > 255)
        return false;
    const std::optional<std::string> found = resolver.LookupIPv4(name);
    if (!found)
        return false;
    address = *found;
    return true;
}

void DetectDnsRedirect(TResolver &resolver, int count, std::vector<std::string> &addresses)
{
    if (count <= 0)
        return;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("DNSRedirectTESTZZ" + std::to_string(SharedRandom::Below(100000)) + ".com");

    // The probes run at the same time, so a start waits one resolver
    // time-out at most, not one per probe.
    std::vector<std::optional<std::string>> found(names.size());
    std::vector<std::thread> probes;
    for (size_t i = 0; i < names.size(); ++i) {
        probes.emplace_back([&, i] {
            std::string address;
            if (ResolveAddress(resolver, names[i], address))
                found[i] = address;
        });
    }
    for (std::thread &probe : probes)
        probe.join();

    for (const std::optional<std::string> &address : found) {
        if (address && std::find(addresses.begin(), addresses.end(), *address) == addresses.end())
            addresses.push_back(*address);
    }
}
