// A coroutine that an EventLoop runs: it begins when it is awaited (or started by the loop),
// runs until it waits on the loop, and hands its result, or what it threw, to whoever awaits
// it. A Task is awaited once, by one coroutine; the awaiting one goes on as soon as it ends.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

namespace screensetup {

// The result of a coroutine that has none.
struct Nothing {};

template <typename T>
class [[nodiscard]] Task {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> continuation;
        // Counted up when a Task nobody awaits (one the loop started) ends.
        std::size_t* ended = nullptr;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle self) noexcept {
                promise_type& promise = self.promise();
                if (promise.continuation) {
                    return promise.continuation;
                }
                if (promise.ended != nullptr) {
                    ++*promise.ended;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        template <typename U>
        void return_value(U&& result) {
            value.emplace(std::forward<U>(result));
        }
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() {
        if (handle_.promise().error) {
            std::rethrow_exception(handle_.promise().error);
        }
        return std::move(*handle_.promise().value);
    }

    // For the loop: begins a Task nobody awaits; ended is counted up when it has ended.
    void Start(std::size_t& ended) {
        handle_.promise().ended = &ended;
        handle_.resume();
    }
    // What it threw, once it has ended.
    std::exception_ptr error() const { return handle_ ? handle_.promise().error : nullptr; }

  private:
    explicit Task(Handle handle) : handle_(handle) {}
    void Destroy() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }

    Handle handle_;
};

}  // namespace screensetup
