/*
 * Resolves names to IPv4 addresses and finds out which addresses come back for names that should
 * not exist. Every lookup goes through ResolveAddress and the TResolver passed in.
 * DetectDnsRedirects does the probing for many extensions, and DetectDnsRedirect is its
 * one-extension form that merges into a list the caller already has.
 */
#include "checkers/DnsCheck.h"

#include "util/SharedRandom.h"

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

// On failure `address` keeps its old value, so callers must look at the result first.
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

std::map<std::string, std::vector<std::string>> DetectDnsRedirects(
    TResolver &resolver, int countPerExtension, const std::vector<std::string> &extensions)
{
    std::vector<std::pair<std::string, std::string>> probes; // extension, name
    for (const std::string &ext : extensions) {
        // A count of 0 or less adds no probes; the extension still gets its empty list below.
        for (int i = 0; i < countPerExtension; ++i)
            probes.emplace_back(ext, "DNSRedirectTESTZZ" + std::to_string(SharedRandom::Below(100000)) + "." + ext);
    }
    // The probes run at the same time, so a start waits one resolver
    // time-out at most, not one per probe.
    std::vector<std::optional<std::string>> found(probes.size());
    // One thread per probe: 2 probes for 10 extensions start 20. Each writes only its own element
    // of `found`, which is not resized meanwhile, so no lock is needed.
    std::vector<std::thread> threads;
    for (size_t i = 0; i < probes.size(); ++i) {
        threads.emplace_back([&, i] {
            std::string address;
            if (ResolveAddress(resolver, probes[i].second, address))
                found[i] = address;
        });
    }
    // All threads must be done before `found` is read, and before the locals they refer to go
    // away.
    for (std::thread &thread : threads)
        thread.join();

    std::map<std::string, std::vector<std::string>> addresses;
    // The bare operator[] creates an empty list, so an extension without redirects is still
    // present in the result.
    for (const std::string &ext : extensions)
        addresses[ext];
    for (size_t i = 0; i < probes.size(); ++i) {
        std::vector<std::string> &known = addresses[probes[i].first];
        if (found[i] && std::find(known.begin(), known.end(), *found[i]) == known.end())
            known.push_back(*found[i]);
    }
    return addresses;
}

void DetectDnsRedirect(TResolver &resolver, int count, std::vector<std::string> &addresses, const std::string &ext)
{
    if (count <= 0)
        return;
    std::map<std::string, std::vector<std::string>> found = DetectDnsRedirects(resolver, count, {ext});
    for (const std::string &address : found[ext]) {
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
}
