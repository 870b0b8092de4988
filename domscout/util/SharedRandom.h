#pragma once

#include <cstdint>

// The process-wide pseudo-random generator. It is shared by the candidate
// source (main thread) and the whois server pick (worker threads), so every
// call takes its lock.
namespace SharedRandom {

// Puts the generator into a known state (tests and benchmarks).
void Seed(uint64_t seed);

// Mixes the high-resolution clock into the state. Mixing (rather than
// replacing the state) keeps two reseeds within one clock tick from
// repeating the same draws.
void ReseedFromClock();

// A uniform whole number from 0 to bound - 1; 0 when bound is 0.
uint32_t Below(uint32_t bound);

// Holds the generator's lock for a run of draws, so a whole name costs one
// lock instead of one per character.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    uint32_t Below(uint32_t bound);
};

} // namespace SharedRandom
