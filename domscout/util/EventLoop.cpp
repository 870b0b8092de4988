/*
 * Turns epoll readiness, due timers and work posted by other threads into coroutine wake-ups on
 * one thread. Each turn of RunUntil waits, calls the handlers, runs due timers, ends pending waits
 * if cancelled, and only then resumes the coroutines queued in ready_. Other threads reach the
 * loop through the inbox, whose eventfd breaks the wait, and the atomic quit and cancel flags. A
 * suspended socket wait or sleep has both a timer and a pending entry, and whatever ends it
 * disarms the rest before queueing the handle.
 */
#include "util/EventLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>
#include <vector>

// Only the item that finds the queue empty writes to the eventfd; later ones rely on that wake-up,
// since RunPosted takes the whole queue at once.
void TEventLoop::Inbox::Add(std::function<void()> item)
{
    bool wasEmpty = false;
    {
        std::lock_guard guard(lock);
        wasEmpty = work.empty();
        work.push_back(std::move(item));
    }
    if (wasEmpty) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }
}

TEventLoop::Inbox::~Inbox()
{
    if (wakeFd >= 0)
        ::close(wakeFd);
}

TEventLoop::TEventLoop(std::shared_ptr<std::atomic<int>> blockingCalls)
    : epollFd_(::epoll_create1(EPOLL_CLOEXEC)), inbox_(std::make_shared<Inbox>()),
      blockingCalls_(std::move(blockingCalls))
{
    if (epollFd_ < 0)
        throw std::runtime_error("cannot create an event loop");
    inbox_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inbox_->wakeFd < 0) {
        ::close(epollFd_);
        inbox_.reset();
        throw std::runtime_error("cannot create an event loop");
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = inbox_->wakeFd;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, inbox_->wakeFd, &event);
}

TEventLoop::~TEventLoop()
{
    ::close(epollFd_);
    // Work posted from now on is dropped with the inbox; its descriptor
    // goes with the last holder.
    std::lock_guard guard(inbox_->lock);
    inbox_->work.clear();
}

void TEventLoop::Post(std::function<void()> work)
{
    inbox_->Add(std::move(work));
}

void TEventLoop::Quit()
{
    quit_ = true;
    Post([] {});
}

void TEventLoop::Cancel()
{
    *cancelled_ = true;
    // pending_ belongs to the loop's thread, so this only wakes it and RunUntil makes the calls. A
    // wait that checked the flag just before it was set is caught there too.
    Post([] {});
}

bool TEventLoop::Watch(int fd, uint32_t events, std::function<void(uint32_t)> onEvents)
{
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    // A descriptor closed without Unwatch has left the epoll set already,
    // and its number may come back for another.
    const bool known = watched_.count(fd) > 0;
    if (::epoll_ctl(epollFd_, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event) != 0) {
        // ENOENT means the known descriptor was closed and its number reused, so it must be added
        // afresh; EEXIST means epoll still holds one that has no handler here, so it is modified.
        const int retry = errno == ENOENT ? EPOLL_CTL_ADD : errno == EEXIST ? EPOLL_CTL_MOD : -1;
        if (retry < 0 || ::epoll_ctl(epollFd_, retry, fd, &event) != 0)
            return false;
    }
    watched_[fd] = std::move(onEvents);
    return true;
}

void TEventLoop::Unwatch(int fd)
{
    if (watched_.erase(fd))
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
}

TEventLoop::TimerId TEventLoop::AddTimer(Clock::time_point at, std::function<void()> onTime)
{
    const TimerId id = nextTimer_++;
    // The id in the key keeps timers due at the same moment apart and runs them in the order they
    // were added; timerAt_ leads from an id back to that key.
    timers_.emplace(std::make_pair(at, id), std::move(onTime));
    timerAt_.emplace(id, at);
    return id;
}

void TEventLoop::CancelTimer(TimerId id)
{
    const auto found = timerAt_.find(id);
    if (found == timerAt_.end())
        return;
    timers_.erase(std::make_pair(found->second, id));
    timerAt_.erase(found);
}

uint64_t TEventLoop::AddPending(std::function<void()> onCancel)
{
    const uint64_t id = nextPending_++;
    pending_.emplace(id, std::move(onCancel));
    return id;
}

void TEventLoop::RemovePending(uint64_t id)
{
    pending_.erase(id);
}

void TEventLoop::Resume(std::coroutine_handle<> handle)
{
    // Never from inside a handler: the coroutine runs once the loop's turn
    // has dealt with every event, so it may close and reopen descriptors
    // freely.
    ready_.push_back(handle);
}

void TEventLoop::RunPosted()
{
    uint64_t count = 0;
    // Emptying the eventfd must come before the swap: done after it, it could swallow the wake-up
    // of an item posted in between, which would then lie waiting.
    [[maybe_unused]] const ssize_t read = ::read(inbox_->wakeFd, &count, sizeof count);
    std::deque<std::function<void()>> work;
    {
        std::lock_guard guard(inbox_->lock);
        work.swap(inbox_->work);
    }
    for (auto &item : work)
        item();
}

void TEventLoop::RunTimers()
{
    const Clock::time_point now = Clock::now();
    while (!timers_.empty() && timers_.begin()->first.first <= now) {
        auto first = timers_.begin();
        // Taken out of both maps before the call, so the handler may add or cancel timers without
        // upsetting this loop.
        std::function<void()> onTime = std::move(first->second);
        timerAt_.erase(first->first.second);
        timers_.erase(first);
        onTime();
    }
}

int TEventLoop::NextTimeoutMs() const
{
    if (!ready_.empty())
        return 0;
    if (timers_.empty())
        return -1;
    // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the timer is due. An
    // overdue timer gives 0, and one two minutes off gives 60000, after which the wait is worked
    // out again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(timers_.begin()->first.first - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

void TEventLoop::Run()
{
    const bool never = false;
    RunUntil(never);
}

void TEventLoop::RunUntil(const bool &done)
{
    std::vector<epoll_event> events(256);
    while (!quit_ && !done) {
        const int count = ::epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), NextTimeoutMs());
        if (count < 0 && errno != EINTR)
            break;
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == inbox_->wakeFd) {
                RunPosted();
                continue;
            }
            // Looked up for each event, as an earlier handler of the same batch may have unwatched
            // this descriptor.
            const auto found = watched_.find(fd);
            if (found != watched_.end()) {
                // A copy: the handler may unwatch its own descriptor.
                const std::function<void(uint32_t)> onEvents = found->second;
                onEvents(events[i].events);
            }
        }
        // Timers come after events, so a socket whose data and deadline arrive in the same turn
        // wakes as Ready: OnEvents has cancelled its timer by now.
        RunTimers();
        if (*cancelled_) {
            // Every wait pending ends now; those begun later end at once.
            auto pending = std::move(pending_);
            pending_.clear();
            for (auto &[id, onCancel] : pending)
                onCancel();
        }
        while (!ready_.empty()) {
            const std::coroutine_handle<> handle = ready_.front();
            ready_.pop_front();
            handle.resume();
        }
    }
}

TEventLoop::Socket::Socket(TEventLoop &loop, int fd) : loop_(loop), fd_(fd)
{
    if (fd_ >= 0)
        registered_ = loop_.Watch(
            fd_, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, [this](uint32_t events) { OnEvents(events); });
}

TEventLoop::Socket::~Socket()
{
    if (timer_)
        loop_.CancelTimer(*timer_);
    if (pendingId_)
        loop_.RemovePending(pendingId_);
    if (fd_ >= 0) {
        // Closing drops it from the epoll set; only the handler goes.
        loop_.watched_.erase(fd_);
        ::close(fd_);
    }
}

void TEventLoop::Socket::OnEvents(uint32_t events)
{
    // An edge is reported once, so bits pile up here until Clear, even with nobody waiting. A
    // coroutine waiting for EPOLLOUT sleeps on through an EPOLLIN, but a hang-up or error wakes
    // it.
    seen_ |= events;
    if (!waiter_ || !(seen_ & (wanted_ | EPOLLHUP | EPOLLERR | EPOLLRDHUP)))
        return;
    wake_ = Wake::Ready;
    if (timer_)
        loop_.CancelTimer(*std::exchange(timer_, std::nullopt));
    loop_.RemovePending(std::exchange(pendingId_, 0));
    loop_.Resume(std::exchange(waiter_, nullptr));
}

TEventLoop::Socket::Awaiter TEventLoop::Socket::WaitFor(uint32_t events, Clock::time_point deadline)
{
    return Awaiter{*this, events, deadline};
}

bool TEventLoop::Socket::Awaiter::await_ready()
{
    // Cancellation wins over events already seen, so a busy socket cannot keep a cancelled
    // coroutine going.
    if (socket.loop_.Cancelled()) {
        socket.wake_ = Wake::Cancelled;
        return true;
    }
    socket.wake_ = Wake::Ready;
    return (socket.seen_ & (events | EPOLLHUP | EPOLLERR | EPOLLRDHUP)) != 0;
}

void TEventLoop::Socket::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    Socket &s = socket;
    s.wanted_ = events;
    s.waiter_ = handle;
    // RunTimers has already dropped the timer when this runs, so only the optional is reset; the
    // pending entry must go, or a later Cancel would queue a null handle.
    s.timer_ = s.loop_.AddTimer(deadline, [&s] {
        s.timer_.reset();
        s.wake_ = Wake::TimedOut;
        s.loop_.RemovePending(std::exchange(s.pendingId_, 0));
        s.loop_.Resume(std::exchange(s.waiter_, nullptr));
    });
    s.pendingId_ = s.loop_.AddPending([&s] {
        s.pendingId_ = 0;
        if (s.timer_)
            s.loop_.CancelTimer(*std::exchange(s.timer_, std::nullopt));
        s.wake_ = Wake::Cancelled;
        s.loop_.Resume(std::exchange(s.waiter_, nullptr));
    });
}

TEventLoop::Wake TEventLoop::Socket::Awaiter::await_resume()
{
    return socket.wake_;
}

TEventLoop::SleepAwaiter TEventLoop::SleepUntil(Clock::time_point at)
{
    return SleepAwaiter{*this, at};
}

void TEventLoop::SleepAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    // Both callbacks use the awaiter itself, which stays alive in the suspended coroutine's frame;
    // each removes the other, so the handle is queued once.
    timer = loop.AddTimer(at, [this, handle] {
        wake = Wake::TimedOut;
        loop.RemovePending(pendingId);
        loop.Resume(handle);
    });
    pendingId = loop.AddPending([this, handle] {
        wake = Wake::Cancelled;
        loop.CancelTimer(timer);
        loop.Resume(handle);
    });
}
