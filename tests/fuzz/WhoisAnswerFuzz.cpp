// Fuzz target: any bytes as a port-43 answer, for the name its first
// "Domain Name:" line gives and for another, with an ASCII and a GBK free
// phrase. An answer never makes a name taken without naming it.
#include "checkers/RecordFacts.h"
#include "checkers/WhoisAnswer.h"
#include "util/TextTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view answer(reinterpret_cast<const char *>(data), size);
    std::string claimed = "example.org";
    static constexpr std::string_view kKey = "Domain Name:";
    if (const size_t at = answer.find(kKey); at != std::string_view::npos) {
        const std::string_view rest = TrimBlanks(answer.substr(at + kKey.size(), 256));
        claimed = AsciiLower(rest.substr(0, rest.find_first_of(" \r\n")));
    }
    const std::string lowered = AsciiLower(answer);
    for (const std::string &name : {claimed, std::string("example.org")}) {
        for (const std::string_view freePhrase :
            {std::string_view("NOT FOUND"), std::string_view("\xCE\xB4\xD7\xA2\xB2\xE1")}) {
            const Outcome outcome = ClassifyWhoisAnswer(answer, name, freePhrase, {"query quota"});
            if (outcome.verdict == Verdict::Taken && (name.empty() || lowered.find(name) == std::string::npos))
                std::abort();
        }
    }
    WhoisRecordFacts(answer);
    return 0;
}
