#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The host-name lookup behind the DNS quick check. Tests put a scripted one
// in its place. Must be safe for concurrent calls.
class TResolver {
public:
    virtual ~TResolver() = default;
    // The first IPv4 address of the host as dotted text, or nothing.
    virtual std::optional<std::string> LookupIPv4(const std::string &host) = 0;
};

// The system resolver (getaddrinfo, IPv4 only).
class TSystemResolver : public TResolver {
public:
    std::optional<std::string> LookupIPv4(const std::string &host) override;
};

// Found when the name (at most 255 characters) resolves to an IPv4 address;
// `address` then holds the first one.
bool ResolveAddress(TResolver &resolver, const std::string &name, std::string &address);

// Looks up `count` made-up names under `ext` that cannot exist, all at once,
// and appends every new address they resolve to (a resolver that redirects
// unknown names, or a wildcard of the extension) to `addresses`.
void DetectDnsRedirect(
    TResolver &resolver, int count, std::vector<std::string> &addresses, const std::string &ext = "com");

// The same for every extension at once: the addresses made-up names under
// each resolve to (none for an extension that resolves nothing made up).
std::map<std::string, std::vector<std::string>> DetectDnsRedirects(
    TResolver &resolver, int countPerExtension, const std::vector<std::string> &extensions);
