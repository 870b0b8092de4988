// Candidate source speed: random labels of length 8 and sequential labels.
// Goals: 1,000,000 fresh random labels in under 2 s in all; sequential at
// least 5,000,000 labels a second. The machine's speed varies, so each
// figure is also given against a plain loop doing the same work, timed in
// the same run.
#include "engine/CandidateSource.h"
#include "util/SharedRandom.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_set>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reference: fresh random labels of eight letters from std::mt19937, the
// repeats found in an unordered set of their lowered forms.
double ReferenceRandomSeconds(int wanted)
{
    std::mt19937 random(42);
    std::unordered_set<std::string> seen;
    std::string label(8, ' ');
    int fresh = 0;
    const auto start = std::chrono::steady_clock::now();
    while (fresh < wanted) {
        for (char &c : label) {
            const auto letter = static_cast<int>(random() % 52);
            c = static_cast<char>(letter < 26 ? 'a' + letter : 'A' + letter - 26);
        }
        std::string lowered = label;
        for (char &c : lowered)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        fresh += seen.insert(std::move(lowered)).second;
    }
    return SecondsSince(start);
}

// Reference: a hand-written odometer over a..z stepping "my" and six
// letters in one string and handing each label out as a copy.
double ReferenceSequentialSeconds(int wanted, size_t &checksum)
{
    std::string label = "myaaaaaa";
    std::string name;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < wanted; ++i) {
        name = label;
        checksum += static_cast<unsigned char>(name.back());
        for (size_t at = label.size(); at-- > 2;) {
            if (label[at] != 'z') {
                ++label[at];
                break;
            }
            label[at] = 'a';
        }
    }
    return SecondsSince(start);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SharedRandom::Seed(42);

    {
        RunConfig config;
        config.mode = RunMode::Random;
        config.charKind = CharKind::Letters;
        config.nameLength = 8;
        TCandidateSource source;
        source.Reset(config);
        const int wanted = 1000000;
        const double reference = ReferenceRandomSeconds(wanted);
        std::string name;
        int fresh = 0;
        const auto start = std::chrono::steady_clock::now();
        while (fresh < wanted && source.Next(name))
            ++fresh;
        const double seconds = SecondsSince(start);
        std::printf("random, length 8: %d fresh labels in %.3f s (%.0f labels/s) = %.2f x the reference loop "
                    "(%.3f s); goal < 2 s: %s\n",
            fresh, seconds, fresh / seconds, seconds / reference, reference, seconds < 2.0 ? "met" : "MISSED");
    }
    {
        RunConfig config;
        config.mode = RunMode::Sequential;
        config.charKind = CharKind::Letters;
        config.nameLength = 6;
        config.prefix = "my";
        TCandidateSource source;
        source.Reset(config);
        const int wanted = 10000000;
        size_t checksum = 0;
        const double reference = ReferenceSequentialSeconds(wanted, checksum);
        std::string name;
        int count = 0;
        const auto start = std::chrono::steady_clock::now();
        while (count < wanted && source.Next(name)) {
            checksum += static_cast<unsigned char>(name.back());
            ++count;
        }
        const double seconds = SecondsSince(start);
        const double rate = count / seconds;
        const double referenceRate = wanted / reference;
        std::printf("sequential, letters, length 6: %d labels in %.3f s (%.0f labels/s) = %.2f of the reference "
                    "odometer's rate (%.0f labels/s); goal >= 5,000,000/s: %s (checksum %zu)\n",
            count, seconds, rate, rate / referenceRate, referenceRate, rate >= 5e6 ? "met" : "MISSED", checksum);
    }
    return 0;
}
