// Fuzz target: any body through the RDAP answer reader, under each status
// that reads a body, for the name the body claims and for another. Inputs
// grow as long as the longest answer the RDAP client reads.
#include "checkers/RdapAnswer.h"
#include "checkers/RdapQuery.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// libFuzzer otherwise caps inputs near the longest file of the corpus, below
// answers that once crashed the reader; a -max_len given stays.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::string maxLen = "-max_len=" + std::to_string(kRdapLongestBody);
    static std::vector<char *> args;
    args.assign(*argv, *argv + *argc);
    const bool given = std::any_of(
        args.begin(), args.end(), [](const char *arg) { return std::string_view(arg).starts_with("-max_len="); });
    if (!given)
        args.insert(args.begin() + (args.empty() ? 0 : 1), maxLen.data());
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}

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
