#pragma once

#include <string>

// One whois server of an extension: "host", "host:port" or "[IPv6]:port",
// and the token its answer holds for a name that is not registered.
struct TWhoisServer {
    std::string address;
    std::string token;
};
