#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

// One thread's event loop on epoll: descriptors watched, timers, work posted
// from other threads, and the awaitables the coroutines running on it wait
// with. Everything but Post, Quit and Cancel runs on the loop's own thread.
//
// Cancel is the stop of everything under way: every wait pending and every
// later one ends at once as cancelled, so a coroutine cut short unwinds on
// its own (closing its sockets) instead of being torn down from outside.
class TEventLoop {
public:
    using Clock = std::chrono::steady_clock;
    using TimerId = uint64_t;

    // `blockingCalls` counts the calls of Elsewhere still running (shared
    // by loops whose owner waits for them together).
    explicit TEventLoop(std::shared_ptr<std::atomic<int>> blockingCalls = std::make_shared<std::atomic<int>>(0));
    ~TEventLoop();
    TEventLoop(const TEventLoop &) = delete;
    TEventLoop &operator=(const TEventLoop &) = delete;

    // Runs until Quit.
    void Run();
    // Runs until Quit or until `done` (set by work on this loop) is true.
    void RunUntil(const bool &done);
    // Any thread: Run returns once the work now due is done.
    void Quit();
    // Any thread: runs `work` on the loop's thread.
    void Post(std::function<void()> work);
    // Any thread: cancels every wait now and from now on.
    void Cancel();
    bool Cancelled() const { return *cancelled_; }
    // The cancel mark, for work elsewhere that may outlive the loop.
    std::shared_ptr<const std::atomic<bool>> CancelFlag() const { return cancelled_; }

    // Calls `onEvents` with epoll's event bits whenever `fd` has any of
    // `events` (EPOLLET for edge-triggered). Watching a descriptor watched
    // already changes its events and handler.
    bool Watch(int fd, uint32_t events, std::function<void(uint32_t)> onEvents);
    // Call before closing a watched descriptor.
    void Unwatch(int fd);
    TimerId AddTimer(Clock::time_point at, std::function<void()> onTime);
    void CancelTimer(TimerId id);

    enum class Wake { Ready, TimedOut, Cancelled };

    // A socket a coroutine reads and writes, watched edge-triggered for the
    // whole of its life: one system call to register it, none per wait.
    class Socket {
    public:
        // Takes a non-blocking descriptor (-1 when registering it failed: see Valid).
        Socket(TEventLoop &loop, int fd);
        ~Socket(); // closes it
        Socket(const Socket &) = delete;
        Socket &operator=(const Socket &) = delete;
        bool Valid() const { return registered_; }
        int Fd() const { return fd_; }
        // Events seen since they were last cleared (EPOLLIN, EPOLLOUT,
        // EPOLLRDHUP, EPOLLHUP, EPOLLERR).
        uint32_t Seen() const { return seen_; }
        void Clear(uint32_t events) { seen_ &= ~events; }

        struct Awaiter;
        // Waits until one of `events` (or a hang-up or error) has been seen,
        // the deadline passes or the loop is cancelled.
        Awaiter WaitFor(uint32_t events, Clock::time_point deadline);

    private:
        friend struct Awaiter;
        void OnEvents(uint32_t events);
        TEventLoop &loop_;
        int fd_;
        bool registered_ = false;
        uint32_t seen_ = 0;
        uint32_t wanted_ = 0;
        std::coroutine_handle<> waiter_;
        std::optional<TimerId> timer_;
        Wake wake_ = Wake::Ready;
        uint64_t pendingId_ = 0;
    };

    struct SleepAwaiter;
    // Waits until `at` or the loop is cancelled (then Cancelled).
    SleepAwaiter SleepUntil(Clock::time_point at);

    // Runs `work` on a thread of its own, for calls that block (a host name
    // lookup), and resumes on this loop with its result, or with nothing
    // once the loop is cancelled: the call then ends unseen.
    template <typename Work> auto Elsewhere(Work work);

    // For awaitables built on the loop. A coroutine waiting on something
    // is pending: Cancel calls its `onCancel`, which must wake it. Whatever
    // wakes it otherwise removes it first, so it is never woken twice.
    uint64_t AddPending(std::function<void()> onCancel);
    void RemovePending(uint64_t id);
    // Resumes `handle` once the events of this turn have been dealt with.
    void Resume(std::coroutine_handle<> handle);

private:
    void RunPosted();
    void RunTimers();
    int NextTimeoutMs() const;
    template <typename T> struct ElsewhereAwaiter;

    struct Inbox {
        std::mutex lock;
        std::deque<std::function<void()>> work;
        int wakeFd = -1;
        void Add(std::function<void()> item);
        ~Inbox();
    };

    int epollFd_;
    std::shared_ptr<Inbox> inbox_;
    std::atomic<bool> quit_{false};
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::unordered_map<int, std::function<void(uint32_t)>> watched_;
    std::map<std::pair<Clock::time_point, TimerId>, std::function<void()>> timers_;
    std::unordered_map<TimerId, Clock::time_point> timerAt_;
    TimerId nextTimer_ = 1;
    std::map<uint64_t, std::function<void()>> pending_;
    uint64_t nextPending_ = 1;
    std::deque<std::coroutine_handle<>> ready_;
    std::shared_ptr<std::atomic<int>> blockingCalls_;
};

struct TEventLoop::Socket::Awaiter {
    Socket &socket;
    uint32_t events;
    Clock::time_point deadline;
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    Wake await_resume();
};

struct TEventLoop::SleepAwaiter {
    TEventLoop &loop;
    Clock::time_point at;
    Wake wake = Wake::TimedOut;
    TimerId timer = 0;
    uint64_t pendingId = 0;
    bool await_ready() { return loop.Cancelled(); }
    void await_suspend(std::coroutine_handle<> handle);
    Wake await_resume() { return loop.Cancelled() ? Wake::Cancelled : wake; }
};

template <typename T> struct TEventLoop::ElsewhereAwaiter {
    struct State {
        std::optional<T> result;
        std::coroutine_handle<> handle;
        bool abandoned = false; // loop thread only
    };
    TEventLoop &loop;
    std::function<T()> work;
    std::shared_ptr<State> state = std::make_shared<State>();
    uint64_t pendingId = 0;

    bool await_ready() { return loop.Cancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        pendingId = loop.AddPending([state = state, &loop = loop] {
            state->abandoned = true;
            loop.Resume(state->handle);
        });
        ++*loop.blockingCalls_;
        try {
            std::thread([inbox = loop.inbox_, counter = loop.blockingCalls_, state = state, work = std::move(work),
                            &loop = loop, id = pendingId] {
                std::optional<T> result;
                try {
                    result.emplace(work());
                } catch (...) {
                }
                --*counter;
                // The loop may be gone by now; its inbox is not.
                inbox->Add([state, result = std::move(result), &loop, id]() mutable {
                    if (state->abandoned)
                        return;
                    state->result = std::move(result);
                    loop.RemovePending(id);
                    loop.Resume(state->handle);
                });
            }).detach();
        } catch (...) {
            // No thread to be had: the call is given up as if cancelled.
            --*loop.blockingCalls_;
            loop.RemovePending(pendingId);
            state->abandoned = true;
            loop.Resume(handle);
        }
    }
    std::optional<T> await_resume() { return state->abandoned ? std::nullopt : std::move(state->result); }
};

template <typename Work> auto TEventLoop::Elsewhere(Work work)
{
    using T = decltype(work());
    return ElsewhereAwaiter<T>{*this, std::function<T()>(std::move(work))};
}
