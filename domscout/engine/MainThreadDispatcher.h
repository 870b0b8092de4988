#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;

// Runs work of the worker threads on the main thread, later: the main
// thread is woken through an event descriptor and runs every queued
// function in one go, also inside modal loops. Our own lock guards the
// queue, so the hand-over of a worker's data is visible to the main thread.
class TMainThreadDispatcher : public QObject {
    Q_OBJECT

public:
    explicit TMainThreadDispatcher(QObject *parent = nullptr);
    ~TMainThreadDispatcher() override;

    // From a worker thread: `work` runs on the main thread later, unless
    // the dispatcher is closed first.
    void Post(std::function<void()> work);
    // Main thread: what is queued is dropped, and so is every later Post.
    void Close();

private:
    void Drain();
    void Wake();

    int eventFd_;
    QSocketNotifier *notifier_;
    std::mutex lock_;
    std::deque<std::function<void()>> queue_;
    bool closed_ = false;
};
