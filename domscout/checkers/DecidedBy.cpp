/*
 * Translates between deciding routes and their record words through one table, so both directions
 * agree.
 */
#include "checkers/DecidedBy.h"

#include <array>
#include <utility>

namespace {

// A new enum value needs a row here, or its text comes out empty like None's.
constexpr std::array<std::pair<DecidedBy, std::string_view>, 6> kWords{{
    {DecidedBy::None, ""},
    {DecidedBy::Dns, "dns"},
    {DecidedBy::Rdap, "rdap"},
    {DecidedBy::Whois, "whois"},
    {DecidedBy::Web, "web"},
    {DecidedBy::Zone, "zone"},
}};

} // namespace

std::string_view DecidedByText(DecidedBy method)
{
    for (const auto &[value, word] : kWords) {
        if (value == method)
            return word;
    }
    return {};
}

// The match is exact: "rdap" is known, "RDAP" is not.
std::optional<DecidedBy> DecidedByFromText(std::string_view text)
{
    for (const auto &[value, word] : kWords) {
        if (word == text)
            return value;
    }
    return std::nullopt;
}
