#pragma once

// Timed tasks: C++20 coroutines that wait on the engine's clock.
//
//   Task blink(Item* item) {
//       co_await WaitSeconds{0.5};          // scaled game time: held while paused
//       co_await WaitRealSeconds{1.0};      // unscaled time
//       co_await WaitFrames{2};
//       co_await WaitEndOfFrame{};
//       WaitUntil ready{[item] { return item->ready(); }};
//       co_await ready;                     // see WaitUntil about g++ 12
//       co_await otherTask(item);           // runs a nested task to its end
//   }
//   engine.tasks().start(owner, blink(item));
//
// A task runs synchronously until its first wait, then resumes from the frame
// loop. It belongs to an owner object; once the owner is destroyed the task
// ends at its next resumption (its locals are destroyed, the code after the
// wait never runs).

// moc cannot parse the standard library's concepts; it needs nothing here.
#ifndef Q_MOC_RUN
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace tavu::engine {

struct TaskState;

class [[nodiscard]] Task {
public:
    struct promise_type {
        TaskState* state = nullptr;            // the root task this frame runs under
        std::coroutine_handle<> continuation;  // the task awaiting this one, if nested

        Task get_return_object() { return Task{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ResumeParent {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto parent = h.promise().continuation;
                    return parent ? parent : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ResumeParent{};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return bool(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a task from another task runs it as part of the awaiting task.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        handle_.promise().state = parent.promise().state;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    friend class Scheduler;
    explicit Task(Handle h) : handle_(h) {}
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// What a suspended task waits for.
struct Wait {
    enum class Kind { None, ScaledTime, RealTime, Frame, EndOfFrame, Condition };
    Kind kind = Kind::None;
    double deadline = 0.0;
    std::int64_t frame = 0;
    std::function<bool()> condition;
};

class Scheduler;

struct TaskState {
    Scheduler* scheduler = nullptr;
    std::coroutine_handle<> resumePoint;  // innermost suspended frame
    Wait wait;
};

namespace detail {
// Records the wait on the root task and suspends the calling frame.
void suspendOn(std::coroutine_handle<Task::promise_type> h, Wait wait);
double scaledNow(std::coroutine_handle<Task::promise_type> h);
double realNow(std::coroutine_handle<Task::promise_type> h);
std::int64_t frameNow(std::coroutine_handle<Task::promise_type> h);
}  // namespace detail

// Waits `seconds` of scaled game time. A zero or negative wait still yields
// until the next frame.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        detail::suspendOn(h, {Wait::Kind::ScaledTime, detail::scaledNow(h) + seconds, 0, {}});
    }
    void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled time; not held by a frozen time scale.
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        detail::suspendOn(h, {Wait::Kind::RealTime, detail::realNow(h) + seconds, 0, {}});
    }
    void await_resume() const noexcept {}
};

// Waits `frames` frames (at least one).
struct WaitFrames {
    int frames = 1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        detail::suspendOn(h, {Wait::Kind::Frame, 0.0, detail::frameNow(h) + (frames < 1 ? 1 : frames), {}});
    }
    void await_resume() const noexcept {}
};

// Waits until every component has been updated in the current frame.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        detail::suspendOn(h, {Wait::Kind::EndOfFrame, 0.0, 0, {}});
    }
    void await_resume() const noexcept {}
};

// Checks the condition once a frame, after the components' updates.
// With g++ 12, a WaitUntil whose lambda captures must be a named local, not
// a temporary in the co_await inside a loop: the compiler mishandles that
// temporary's destruction (seen as a bus error).
//     WaitUntil ready{[this] { return loaded_; }};
//     co_await ready;
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) const {
        detail::suspendOn(h, {Wait::Kind::Condition, 0.0, 0, condition});
    }
    void await_resume() const noexcept {}
};

}  // namespace tavu::engine

#endif  // Q_MOC_RUN
