#pragma once

#include "records/DecidedName.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One decided name as a record: the columns the command line writes and
// the windows export. Text is UTF-8.
namespace RecordFormat {

inline constexpr const char *kFields[]
    = {"name", "ext", "verdict", "reason", "expiry", "method", "server", "checked_at", "unicode", "reason_code"};

// The values in the order of kFields: the expiry as an ISO date, the time
// checked as ISO UTC, the name's Unicode form for an IDN (empty for any
// other name), the reason's code (ReasonCodeName, empty without one),
// empty where not known. The two newest columns come last, so that a reader
// of the older columns by position reads them as before.
std::vector<std::string> Values(const TDecidedName &name);

// "name,ext,..." without a line end.
std::string CsvHeader();
// Fields with a comma, quote or line break are quoted, quotes doubled; a
// field that begins with =, +, -, @, tab or CR gets a leading ' first, so
// that no spreadsheet takes it for a formula.
std::string CsvLine(const TDecidedName &name);
// {"name":"…",…} on one line.
std::string JsonObject(const TDecidedName &name);
// A JsonObject line read back; nothing for a line that is not one (a line a
// crash cut short). A record written before reasons had codes (or with a
// code this version does not know) reads with ReasonCode::None.
std::optional<TDecidedName> FromJsonObject(std::string_view line);

} // namespace RecordFormat
