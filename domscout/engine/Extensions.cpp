/*
 * Converts extensions to text and back by using the enum value as an index into kExtNames, so the
 * table must keep the enum's order; a swapped pair would still compile.
 */
#include "engine/Extensions.h"

#include "util/TextTools.h"

#include <array>
#include <string>

namespace {

// clang-format off
constexpr std::array<std::string_view, DomainNameExtCount> kExtNames = {
    "com", "net", "org", "edu", "info", "biz", "name", "tw", "eu", "it", "cn",
    "mobi", "cc", "asia", "pro", "hk", "me", "uk", "au", "aero", "ws", "nu",
    "ca", "nz", "us", "fr", "tv", "ch", "be", "se", "ie", "ae", "ru",
};
// clang-format on

} // namespace

std::string ExtToText(TDomainNameExt ext)
{
    const auto index = static_cast<size_t>(ext);
    // InvalidDomainNameExt is 255, past the 33 names, and ends here.
    if (index >= kExtNames.size())
        return {};
    std::string text(kExtNames[index]);
    for (char &c : text) {
        if (c == '_')
            c = '.';
    }
    return text;
}

TDomainNameExt ExtFromText(std::string_view text)
{
    // Names are matched without regard to ASCII letter case.
    std::string name = AsciiLower(text);
    for (char &c : name) {
        if (c == '.')
            c = '_';
    }
    for (size_t i = 0; i < kExtNames.size(); ++i) {
        // "COM" matches at index 0; ".com" has become "_com" and matches nothing.
        if (kExtNames[i] == name)
            return static_cast<TDomainNameExt>(i);
    }
    return InvalidDomainNameExt;
}
