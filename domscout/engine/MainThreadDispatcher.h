#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

class QSocketNotifier;

// Runs work of the worker threads on the main thread. A worker's Call waits
// until the main thread has run the function; Post does not wait. The main
// thread is woken through an event descriptor and runs every queued function
// in one go, also inside modal loops. Our own lock guards the queue, so the
// hand-over of a worker's data is visible to the main thread and back.
class TMainThreadDispatcher : public QObject {
    Q_OBJECT

public:
    explicit TMainThreadDispatcher(QObject *parent = nullptr);
    ~TMainThreadDispatcher() override;

    // From a worker thread. True when `work` ran on the main thread; an
    // exception it threw is thrown here again. False once closed.
    bool Call(const std::function<void()> &work);
    // From a worker thread: `work` runs on the main thread later, unless
    // the dispatcher is closed first.
    void Post(std::function<void()> work);
    // Main thread: every waiting and later Call returns false at once.
    void Close();

private:
    struct Item {
        std::function<void()> work;
        bool waited = false;
        bool done = false;
        bool ran = false;
        std::exception_ptr error;
        std::condition_variable finished; // one per item: wakes only its own worker
    };

    void Drain();
    void Wake();

    int eventFd_;
    QSocketNotifier *notifier_;
    std::mutex lock_;
    std::deque<Item *> queue_;
    bool closed_ = false;
};
