// Fuzz target: any line as a JSON record, and the record formats of what
// it reads. A record written and read back writes the same line again.
#include "engine/RecordFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    const std::optional<TCheckedName> name = RecordFormat::FromJsonObject(line);
    if (!name)
        return 0;
    RecordFormat::CsvLine(*name);
    const std::string written = RecordFormat::JsonObject(*name);
    const std::optional<TCheckedName> again = RecordFormat::FromJsonObject(written);
    if (!again || RecordFormat::JsonObject(*again) != written)
        std::abort();
    return 0;
}
