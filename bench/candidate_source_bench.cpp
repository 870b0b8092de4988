// Candidate source speed: random labels of length 8 and sequential labels.
// Goals: 1,000,000 fresh random labels in under 2 s in all; sequential at
// least 5,000,000 labels a second.
#include "checkers/SharedRandom.h"
#include "engine/CandidateSource.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        std::string name;
        int fresh = 0;
        const auto start = std::chrono::steady_clock::now();
        while (fresh < wanted && source.Next(name))
            ++fresh;
        const double seconds = SecondsSince(start);
        std::printf("random, length 8: %d fresh labels in %.3f s (%.0f labels/s) goal < 2 s: %s\n", fresh, seconds,
            fresh / seconds, seconds < 2.0 ? "met" : "MISSED");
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
        std::string name;
        int count = 0;
        const auto start = std::chrono::steady_clock::now();
        while (count < wanted && source.Next(name))
            ++count;
        const double seconds = SecondsSince(start);
        const double rate = count / seconds;
        std::printf("sequential, letters, length 6: %d labels in %.3f s (%.0f labels/s) goal >= 5,000,000/s: %s\n",
            count, seconds, rate, rate >= 5e6 ? "met" : "MISSED");
    }
    return 0;
}
