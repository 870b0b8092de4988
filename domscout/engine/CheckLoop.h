#pragma once

#include "engine/NameChecker.h"
#include "engine/Scheduler.h"
#include "util/EventLoop.h"
#include "util/Task.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class TMainThreadDispatcher;
struct TRunContext;

// One thread's share of a run: an event loop that keeps up to `queries`
// names in flight, takes the next job from the scheduler as each one ends,
// and hands every decided name to the result store. Only its end notice is
// queued to the main thread, once the loop has run dry. A name in flight
// when the loop is stopped is not handed over: nothing decided it.
class TCheckLoop {
public:
    using EndEvent = std::function<void(TCheckLoop *)>;

    // Throws when the loop cannot be set up (no descriptor, no memory).
    TCheckLoop(std::shared_ptr<const TRunContext> run, int queries, std::shared_ptr<std::atomic<int>> blockingCalls,
        TMainThreadDispatcher &dispatcher, EndEvent onEnd);
    // Stops it and waits for its thread.
    ~TCheckLoop();
    TCheckLoop(const TCheckLoop &) = delete;
    TCheckLoop &operator=(const TCheckLoop &) = delete;

    void Start();
    // Any thread: cuts every query in flight at once; the loop then ends.
    void Stop();
    // True once the loop has ended (any thread).
    bool Finished() const { return finished_; }

private:
    void Run();
    // Starts jobs while there is room and the scheduler has one; arranges
    // to look again when it has none yet.
    void Fill();
    Task<bool> Decide(TJob job);

    std::shared_ptr<const TRunContext> run_;
    int queries_;
    TMainThreadDispatcher &dispatcher_;
    EndEvent onEnd_;
    TEventLoop loop_;
    TNameChecker checker_;
    int inFlight_ = 0;
    bool filling_ = false;
    bool fillAgain_ = false;
    std::optional<TEventLoop::TimerId> lookAgain_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
