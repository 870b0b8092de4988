// Fuzz target: any line as a JSON record, and the record formats of what
// it reads. A record written and read back is the same record (the time it
// was checked to the second, as records give it).
#include "records/RecordFormat.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameRecord(const TDecidedName &a, const TDecidedName &b)
{
    using std::chrono::floor;
    using std::chrono::seconds;
    return a.domainName == b.domainName && a.labelLength == b.labelLength && a.ext == b.ext && a.verdict == b.verdict
        && a.reason == b.reason && a.reasonCode == b.reasonCode && a.expiryDate == b.expiryDate && a.method == b.method
        && a.server == b.server && floor<seconds>(a.checkedAt) == floor<seconds>(b.checkedAt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    const std::optional<TDecidedName> name = RecordFormat::FromJsonObject(line);
    if (!name)
        return 0;
    RecordFormat::CsvLine(*name);
    const std::optional<TDecidedName> again = RecordFormat::FromJsonObject(RecordFormat::JsonObject(*name));
    if (!again || !SameRecord(*name, *again))
        std::abort();
    return 0;
}
