#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How a name was decided: the route that answered for it (or that it was
// waiting for when it stayed undecided).
enum class DecidedBy : uint8_t { None, Dns, Rdap, Whois, Web, Zone };

// The record's word for it ("rdap", "whois", ...; "" for None). These words
// are what records, exports and the JSON lines carry: they never change.
std::string_view DecidedByText(DecidedBy method);
// The method a record's word names; nothing for a word no route has.
std::optional<DecidedBy> DecidedByFromText(std::string_view text);
