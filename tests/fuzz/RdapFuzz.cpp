// Fuzz target: any body through the RDAP answer reader, under each status
// that reads a body, for the name the body claims and for another.
#include "checkers/RdapAnswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char *>(data), size);
    std::string_view claimed = "google.com";
    static constexpr std::string_view kKey = "\"ldhName\":\"";
    if (const size_t at = body.find(kKey); at != std::string_view::npos) {
        const size_t start = at + kKey.size();
        claimed = body.substr(start, body.find('"', start) - start);
    }
    for (const long status : {200L, 404L, 429L}) {
        for (const std::string_view name : {claimed, std::string_view("example.org")}) {
            const Outcome outcome = ClassifyRdapAnswer(status, body, std::nullopt, name);
            // A body never makes a name free unless the registry said it is not there.
            if (status == 200 && outcome.verdict == Verdict::Free)
                std::abort();
        }
    }
    return 0;
}
