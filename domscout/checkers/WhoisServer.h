#pragma once

#include <string>
#include <vector>

// One whois server of an extension: "host", "host:port" or "[IPv6]:port",
// the token its answer holds for a name that is not registered, and the
// phrases it answers instead of the record when it throttles.
struct TWhoisServer {
    std::string address;
    std::string token;
    std::vector<std::string> throttlePhrases;
};

// How hard one registry may be asked: queries at once, and the least time
// between two query starts.
struct TServerLimits {
    int maxParallel = 1 << 30;
    int minGapMs = 0;
    int dailyQuota = 0; // queries in any 24 hours; 0: no quota
};
