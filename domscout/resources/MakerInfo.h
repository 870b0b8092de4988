#pragma once

// The maker's addresses, in one place.
inline constexpr char kMakerSite[] = "https://domscout.org/";
inline constexpr char kMakerContact[] = "mailto:support@domscout.org";
inline constexpr char kUpdateInfoAddress[] = "https://domscout.org/update/domscout.inf";
