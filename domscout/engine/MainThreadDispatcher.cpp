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

bool TMainThreadDispatcher::Call(const std::function<void()> &work)
{
    Item item;
    item.work = work;
    item.waited = true;
    std::unique_lock guard(lock_);
    if (closed_)
        return false;
    queue_.push_back(&item);
    Wake();
    item.finished.wait(guard, [&] { return item.done; });
    if (item.error)
        std::rethrow_exception(item.error);
    return item.ran;
}

void TMainThreadDispatcher::Post(std::function<void()> work)
{
    auto *item = new Item;
    item->work = std::move(work);
    std::lock_guard guard(lock_);
    if (closed_) {
        delete item;
        return;
    }
    queue_.push_back(item);
    Wake();
}

void TMainThreadDispatcher::Close()
{
    std::lock_guard guard(lock_);
    closed_ = true;
    for (Item *item : queue_) {
        if (item->waited) {
            item->done = true;
            item->finished.notify_one();
        } else {
            delete item;
        }
    }
    queue_.clear();
}

void TMainThreadDispatcher::Drain()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(eventFd_, &count, sizeof count);

    // Functions queued while a batch runs are taken in the same go.
    for (;;) {
        std::deque<Item *> batch;
        {
            std::lock_guard guard(lock_);
            batch.swap(queue_);
        }
        if (batch.empty())
            return;
        // A function may open a modal loop in which Drain runs again; each
        // run owns the batch it took, so nothing runs twice.
        while (!batch.empty()) {
            Item *item = batch.front();
            batch.pop_front();
            try {
                item->work();
                item->ran = true;
            } catch (...) {
                item->error = std::current_exception();
            }
            if (!item->waited) {
                if (item->error)
                    qWarning("a main-thread step of a worker failed");
                delete item;
                continue;
            }
            std::lock_guard guard(lock_);
            item->done = true;
            item->finished.notify_one();
        }
    }
}
