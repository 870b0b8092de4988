#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct THostPort {
    std::string host;
    uint16_t port = 0;
};

// Splits "host", "host:port", "[IPv6 address]" or "[IPv6 address]:port".
// A bare IPv6 address (more than one ":") is a host without a port. A port
// that is not a number from 1 to 65535 leaves the whole text as the host, so
// the connection fails instead of going to a port nobody named.
THostPort SplitHostPort(std::string_view text, uint16_t defaultPort);
