/*
 * Separates an optional port from a host by looking for brackets first and a lone colon second,
 * and keeps the whole text and the default port unless the split succeeds in full.
 */
#include "util/HostPort.h"

#include <charconv>

namespace {

bool ParsePort(std::string_view text, uint16_t &port)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters, so "80a" fails though 80 was read; port is
    // written only on success.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

THostPort SplitHostPort(std::string_view text, uint16_t defaultPort)
{
    THostPort result{std::string(text), defaultPort};
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return result;
        const std::string_view rest = text.substr(close + 1);
        // "[::1]:443" gives host "::1" and port 443, while "[::1]443" stays whole with the default
        // port.
        if (rest.empty()) {
            result.host = std::string(text.substr(1, close - 1));
        } else if (rest.front() == ':' && ParsePort(rest.substr(1), result.port)) {
            result.host = std::string(text.substr(1, close - 1));
        }
        return result;
    }
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        return result;
    uint16_t port = 0;
    if (ParsePort(text.substr(colon + 1), port)) {
        result.host = std::string(text.substr(0, colon));
        result.port = port;
    }
    return result;
}
