#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

// Done / total, the rate over the last seconds and the time left of a run.
class TRunProgress {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kRateWindow{10};

    void Start(std::optional<int64_t> total, Clock::time_point now = Clock::now());
    // A run that goes on with `alreadyDone` names of `total` decided before.
    void GoOn(std::optional<int64_t> total, int64_t alreadyDone, Clock::time_point now = Clock::now());
    // Records how many names are decided at `now`.
    void Update(int64_t done, Clock::time_point now = Clock::now());

    int64_t Done() const { return done_; }
    std::optional<int64_t> Total() const { return total_; }
    // Names per second over the last kRateWindow (0 until two samples exist).
    double Rate() const;
    std::optional<std::chrono::seconds> TimeLeft() const;

    // "已查 12,345 / 50,000 · 410 个/秒 · 剩余 1分33秒"; without a known
    // total only done and rate.
    QString Text() const;

private:
    struct Sample {
        Clock::time_point at;
        int64_t done;
    };
    std::optional<int64_t> total_;
    int64_t done_ = 0;
    std::deque<Sample> samples_;
};
