#include "SharedRandom.h"

#include <chrono>
#include <mutex>

namespace {

// xoshiro256** with splitmix64 seeding: fast, and good enough for drawing
// name characters and picking servers.
struct Generator {
    uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1};

    static uint64_t SplitMix(uint64_t &x)
    {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    void Seed(uint64_t seed)
    {
        for (uint64_t &word : s)
            word = SplitMix(seed);
    }

    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t Next()
    {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }

    uint32_t Below(uint32_t bound)
    {
        // Multiply-shift maps 32 random bits onto [0, bound) with a bias far
        // below anything a name draw could notice.
        return static_cast<uint32_t>(((Next() >> 32) * bound) >> 32);
    }
};

std::mutex gLock;
Generator gGenerator;

} // namespace

namespace SharedRandom {

void Seed(uint64_t seed)
{
    std::lock_guard guard(gLock);
    gGenerator.Seed(seed);
}

void ReseedFromClock()
{
    uint64_t ticks = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::lock_guard guard(gLock);
    gGenerator.Seed(ticks ^ gGenerator.Next());
}

uint32_t Below(uint32_t bound)
{
    std::lock_guard guard(gLock);
    return gGenerator.Below(bound);
}

Batch::Batch()
{
    gLock.lock();
}

Batch::~Batch()
{
    gLock.unlock();
}

uint32_t Batch::Below(uint32_t bound)
{
    return gGenerator.Below(bound);
}

} // namespace SharedRandom
