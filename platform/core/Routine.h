#pragma once
// Timed routines: C++20 coroutines run by the engine. Inside a routine:
//   co_await WaitSeconds(2);      // game seconds: scaled by the time scale, never ends at scale 0
//   co_await WaitRealSeconds(1);  // real seconds, unaffected by the time scale
//   co_await WaitFrame();         // resume in the next frame's routine pass
//   co_await WaitEndOfFrame();    // resume after this frame's rendering
//   co_await OtherRoutine();      // run a sub-routine to its end
// A routine starts running at once when started and runs until its first wait. The engine owns it;
// it ends when it returns, is stopped, or its object is deactivated or destroyed.

#include <coroutine>
#include <exception>
#include <utility>

namespace kora {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double until = 0;     // game or real time at which to resume
    long long frame = 0;  // frame in which the wait was made
};

namespace detail {
// The engine clock as a routine sees it; set by the running World.
double RoutineGameTime();
double RoutineRealTime();
long long RoutineFrame();
}  // namespace detail

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::coroutine_handle<promise_type> child;   // sub-routine being awaited
        std::coroutine_handle<promise_type> parent;  // routine awaiting this one
        bool childPending = false;                   // child awaited but not yet started

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // The engine takes ownership of the frame.
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as a sub-routine; this object keeps owning its frame.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(Handle parent) noexcept {
        parent.promise().child = handle_;
        parent.promise().childPending = true;
        handle_.promise().parent = parent;
    }
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::GameSeconds, detail::RoutineGameTime() + seconds, detail::RoutineFrame()};
    }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    double seconds;
    explicit WaitRealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::RealSeconds, detail::RoutineRealTime() + seconds, detail::RoutineFrame()};
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::NextFrame, 0, detail::RoutineFrame()};
    }
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {WaitKind::EndOfFrame, 0, detail::RoutineFrame()};
    }
    void await_resume() const noexcept {}
};

}  // namespace kora
