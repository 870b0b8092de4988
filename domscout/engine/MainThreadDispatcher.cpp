#include "engine/MainThreadDispatcher.h"

#include <QSocketNotifier>

#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

TMainThreadDispatcher::TMainThreadDispatcher(QObject *parent)
    : QObject(parent), eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (eventFd_ < 0)
        throw std::runtime_error("cannot create an event descriptor");
    notifier_ = new QSocketNotifier(eventFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TMainThreadDispatcher::Drain);
}

TMainThreadDispatcher::~TMainThreadDispatcher()
{
    Close();
    delete notifier_;
    ::close(eventFd_);
}

void TMainThreadDispatcher::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(eventFd_, &one, sizeof one);
}

void TMainThreadDispatcher::Post(std::function<void()> work)
{
    std::lock_guard guard(lock_);
    if (closed_)
        return;
    queue_.push_back(std::move(work));
    Wake();
}

void TMainThreadDispatcher::Close()
{
    std::lock_guard guard(lock_);
    closed_ = true;
    queue_.clear();
}

void TMainThreadDispatcher::Drain()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(eventFd_, &count, sizeof count);

    // Functions queued while a batch runs are taken in the same go.
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard guard(lock_);
            batch.swap(queue_);
        }
        if (batch.empty())
            return;
        // A function may open a modal loop in which Drain runs again; each
        // run owns the batch it took, so nothing runs twice.
        while (!batch.empty()) {
            const std::function<void()> work = std::move(batch.front());
            batch.pop_front();
            try {
                work();
            } catch (...) {
                qWarning("a main-thread step of a worker failed");
            }
        }
    }
}
