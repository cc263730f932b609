// Resumable routines on C++20 coroutines.
//
//   engine::Routine Blink::blink() {
//       for (;;) {
//           image->setEnabled(true);
//           co_await engine::waitSeconds(0.3f);   // scaled game time
//           image->setEnabled(false);
//           co_await engine::waitRealSeconds(0.3f);  // real time, ignores the time scale
//       }
//   }
//   startRoutine(blink());
//
// A routine runs at once up to its first wait, then resumes in the frame loop after the frame
// hooks and delayed calls. It belongs to the component that started it and stops when that
// component's object is hidden or destroyed. A wait never resumes in the frame it began.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

struct RoutineWait {
    enum class Kind { Frame, GameTime, RealTime };
    Kind kind = Kind::Frame;
    double until = 0;  ///< seconds on the matching clock
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(h_, {}); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
double gameClockNow();
double realClockNow();

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of scaled game time (at least until the next frame).
inline detail::WaitAwaiter waitSeconds(float seconds) {
    return {{RoutineWait::Kind::GameTime, detail::gameClockNow() + seconds}};
}
/// Waits `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter waitRealSeconds(float seconds) {
    return {{RoutineWait::Kind::RealTime, detail::realClockNow() + seconds}};
}
/// Waits until the next frame.
inline detail::WaitAwaiter nextFrame() {
    return {{RoutineWait::Kind::Frame, 0}};
}

}  // namespace engine
