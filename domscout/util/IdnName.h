#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A label as a registry is asked about it: unchanged when it is already
// ASCII, else its IDNA 2008 (UTS #46, non-transitional) "xn--" form. Exactly
// one of the two fields is set.
struct TIdnLabel {
    std::string queryForm;
    std::string skipReason; // why no registry can be asked about it
};

// `label` as typed or read: ASCII, UTF-8, or GBK bytes (older dictionaries
// and settings). Bytes that are valid UTF-8 are UTF-8; only others are read
// as GBK. A label IDNA 2008 refuses (a disallowed character, a combining
// mark first, a joiner out of context, mixed directions) gets a reason.
TIdnLabel IdnQueryLabel(std::string_view label);

// A full name's Unicode form ("中文.com" for "xn--fiq228c.com"), UTF-8;
// empty when none of its labels is an IDN (or a "xn--" label is not valid).
std::string IdnUnicodeName(std::string_view queryName);

// The length of the first label as written: its Unicode characters for an
// IDN, else `asciiLength`.
int32_t IdnWrittenLabelLength(std::string_view queryName, int32_t asciiLength);

// A full name for the lists: "中文.com (xn--fiq228c.com)" (UTF-8) when one of
// its labels is an IDN, else the name as it is.
std::string IdnDisplayName(std::string_view queryName);
