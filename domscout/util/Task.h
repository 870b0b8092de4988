#pragma once

#include "util/FrameCache.h"

#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

// A coroutine that yields one value to the coroutine awaiting it. It starts
// when first awaited and hands control straight back to its awaiter when it
// ends. Nothing here is thread-safe: a task runs on one event loop.
template <typename T> class [[nodiscard]] Task {
public:
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> continuation;

        static void *operator new(std::size_t size) { return AllocateFrame(size); }
        static void operator delete(void *frame, std::size_t size) noexcept { FreeFrame(frame, size); }
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept
            {
                const std::coroutine_handle<> next = done.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept { }
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        template <typename V> void return_value(V &&result) { value.emplace(std::forward<V>(result)); }
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task(Task &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) { }
    Task &operator=(Task &&other) noexcept
    {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task()
    {
        if (handle_)
            handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume()
    {
        if (handle_.promise().error)
            std::rethrow_exception(handle_.promise().error);
        return std::move(*handle_.promise().value);
    }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) { }
    std::coroutine_handle<promise_type> handle_;
};

// Runs `task` to its end without anyone awaiting it, then calls `done` with
// its value, or `failed` with the exception that ended it.
template <typename T, typename Done, typename Failed> void Spawn(Task<T> task, Done done, Failed failed)
{
    struct Detached {
        struct promise_type {
            static void *operator new(std::size_t size) { return AllocateFrame(size); }
            static void operator delete(void *frame, std::size_t size) noexcept { FreeFrame(frame, size); }
            Detached get_return_object() { return {}; }
            std::suspend_never initial_suspend() noexcept { return {}; }
            std::suspend_never final_suspend() noexcept { return {}; }
            void return_void() { }
            void unhandled_exception() { std::terminate(); }
        };
    };
    // The parameters are copied into the frame, so they live as long as it.
    [](Task<T> owned, Done onDone, Failed onFailed) -> Detached {
        std::optional<T> result;
        try {
            result.emplace(co_await owned);
        } catch (...) {
            onFailed(std::current_exception());
        }
        if (result)
            onDone(std::move(*result));
    }(std::move(task), std::move(done), std::move(failed));
}
