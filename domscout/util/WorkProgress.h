#pragma once

#include <cstdint>
#include <exception>
#include <functional>

// Told how far a long piece of work has come (`done` of `total` units);
// returns false to stop it, which then throws TWorkCancelled.
using TWorkProgress = std::function<bool(int64_t done, int64_t total)>;

struct TWorkCancelled : std::exception {
    const char *what() const noexcept override { return "cancelled"; }
};

// Calls `progress` every `every` units (and at the end); throws TWorkCancelled
// when it asks to stop.
class TProgressTicker {
public:
    TProgressTicker(const TWorkProgress &progress, int64_t total, int64_t every)
        : progress_(progress), total_(total), every_(every)
    {
    }
    void Step(int64_t done)
    {
        if (progress_ && (done % every_ == 0 || done == total_) && !progress_(done, total_))
            throw TWorkCancelled();
    }

private:
    const TWorkProgress &progress_;
    int64_t total_;
    int64_t every_;
};
