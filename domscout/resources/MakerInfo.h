#pragma once

// The maker's addresses, in one place.
inline constexpr char kMakerSite[] = "http://domscout.org";
inline constexpr char kMakerContact[] = "mailto:support@domscout.org";
// Plain HTTP is enough: the information file is signed (see UpdateInfo.h).
inline constexpr char kUpdateInfoAddress[] = "http://domscout.org/update/nmrinfo.inf";
