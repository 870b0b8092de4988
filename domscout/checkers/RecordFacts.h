#pragma once

#include "checkers/ReasonCode.h"
#include "checkers/RecordDate.h"

#include <string>
#include <string_view>

// What a registry's record says beyond "registered": when the registration
// expires and whether it is ending.
struct TRecordFacts {
    double expiryDate = 0;                // days since 1899-12-30; 0 when not given
    ReasonCode ending = ReasonCode::None; // Redemption, PendingDelete or None
};

// The ending state a status value names, in EPP ("redemptionPeriod") or
// RDAP ("redemption period") spelling; None for any other status.
ReasonCode EndingStateOf(std::string_view status);

// The expiry line and status lines of a port-43 record. The registry's own
// expiry line is preferred to a registrar's.
TRecordFacts WhoisRecordFacts(std::string_view answer);
