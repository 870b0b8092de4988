// Candidate source speed: random labels of length 8 and sequential labels.
// Goals: 1,000,000 fresh random labels in under 2 s in all; sequential at
// least 5,000,000 labels a second.
#include "checkers/SharedRandom.h"
#include "engine/pDM_Common.h"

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
        TDM_Common dm;
        dm.SearchMode = 0;
        dm.CharKind = 0;
        dm.NameLength = 8;
        const int wanted = 1000000;
        std::string name;
        int fresh = 0;
        const auto start = std::chrono::steady_clock::now();
        while (fresh < wanted && dm.GetNextName(name))
            ++fresh;
        const double seconds = SecondsSince(start);
        std::printf("random, length 8: %d fresh labels in %.3f s (%.0f labels/s) goal < 2 s: %s\n",
                    fresh, seconds, fresh / seconds, seconds < 2.0 ? "met" : "MISSED");
    }
    {
        TDM_Common dm;
        dm.SearchMode = 1;
        dm.Alphabet = 1;
        dm.NameLength = 6;
        dm.Prefix = "my";
        const int wanted = 10000000;
        std::string name;
        int count = 0;
        const auto start = std::chrono::steady_clock::now();
        while (count < wanted && dm.GetNextName(name))
            ++count;
        const double seconds = SecondsSince(start);
        const double rate = count / seconds;
        std::printf("sequential, letters, length 6: %d labels in %.3f s (%.0f labels/s) goal >= 5,000,000/s: %s\n",
                    count, seconds, rate, rate >= 5e6 ? "met" : "MISSED");
    }
    return 0;
}
