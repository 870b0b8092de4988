#pragma once

#include "checkers/DecidedBy.h"
#include "checkers/Outcome.h"

#include <chrono>
#include <cstdint>
#include <string>

// One decided name, the same from the check to the row of a list, the
// record written out and the export: what was asked, what came of it, how
// and by whom it was decided.
struct TDecidedName {
    std::string domainName{}; // GBK bytes, with the extension
    std::string ext{};
    int32_t labelLength = 0; // the label as the user wrote it (an IDN's, not its xn-- form's)
    Verdict verdict = Verdict::Unknown;
    ReasonCode reasonCode = ReasonCode::None;
    std::string reason{};  // reasonCode as shown to the user (UTF-8); empty for a plain verdict
    double expiryDate = 0; // days since 1899-12-30; 0 = not known
    DecidedBy method = DecidedBy::None;
    std::string server{}; // the server that answered, where one did
    int32_t tries = 1;
    std::chrono::system_clock::time_point checkedAt{};
};
