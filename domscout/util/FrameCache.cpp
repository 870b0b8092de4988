/*
 * Recycles blocks through per-thread free lists, one for each size class in steps of 64 bytes.
 * AllocateFrame tries the list before operator new, and FreeFrame returns a block to it unless the
 * class is too large or the list is full.
 */
#include "util/FrameCache.h"

#include <array>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;   // frames up to 2 KB are kept
constexpr std::size_t kMostKept = 256; // blocks kept a size

struct Block {
    Block *next;
};

class ThreadCache {
public:
    ~ThreadCache()
    {
        for (Block *&head : free_) {
            while (head)
                ::operator delete(std::exchange(head, head->next));
        }
    }
    void *Take(std::size_t sizeClass)
    {
        Block *block = free_[sizeClass];
        if (!block)
            return nullptr;
        free_[sizeClass] = block->next;
        --kept_[sizeClass];
        return block;
    }
    bool Keep(void *frame, std::size_t sizeClass)
    {
        if (kept_[sizeClass] >= kMostKept)
            return false;
        free_[sizeClass] = new (frame) Block{free_[sizeClass]};
        ++kept_[sizeClass];
        return true;
    }

private:
    std::array<Block *, kClasses> free_{};
    std::array<std::size_t, kClasses> kept_{};
};

thread_local ThreadCache cache;

std::size_t ClassOf(std::size_t size)
{
    return (size + kGrain - 1) / kGrain;
}

} // namespace

void *AllocateFrame(std::size_t size)
{
    const std::size_t sizeClass = ClassOf(size);
    if (sizeClass < kClasses) {
        if (void *frame = cache.Take(sizeClass))
            return frame;
        // Allocated at the full class size: 65 bytes fall in class 2 and get 128, so the block can
        // later serve any size from 65 to 128.
        return ::operator new(sizeClass *kGrain);
    }
    return ::operator new(size);
}

void FreeFrame(void *frame, std::size_t size) noexcept
{
    // The size must be the one the frame was allocated with, or the block lands in the wrong list.
    const std::size_t sizeClass = ClassOf(size);
    if (sizeClass < kClasses && cache.Keep(frame, sizeClass))
        return;
    ::operator delete(frame);
}
