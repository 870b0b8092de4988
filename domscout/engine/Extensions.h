#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The supported extensions, in the fixed order in which the extension
// selector lists them and the workers take them.
// clang-format off
enum class TDomainNameExt : uint8_t {
    com, net, org, edu, info, biz, name, tw, eu, it, cn,
    mobi, cc, asia, pro, hk, me, uk, au, aero, ws, nu,
    ca, nz, us, fr, tv, ch, be, se, ie, ae, ru,
};
// clang-format on

inline constexpr int DomainNameExtCount = 33;

// What ExtFromText gives for a text that names no extension.
inline constexpr TDomainNameExt InvalidDomainNameExt = static_cast<TDomainNameExt>(255);

// The value's name with every "_" written as "."; empty for InvalidDomainNameExt.
std::string ExtToText(TDomainNameExt ext);

// The value whose name equals the text (with "." read as "_", ASCII case
// not regarded), or
// InvalidDomainNameExt.
TDomainNameExt ExtFromText(std::string_view text);
