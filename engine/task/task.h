#pragma once
// Timed sequences as C++20 coroutines. A sequence runs at once up to its first wait, then
// resumes on later frames: co_await eng::seconds(4); co_await eng::nextFrame();
#include "engine/task/coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Scheduler;

class Task {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    uint32_t slot = 0;
    std::exception_ptr error;
    Task get_return_object() { return Task(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  explicit Task(Handle h) : h_(h) {}
  Handle h_;
};

struct WaitAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

// Wait this many game seconds; always at least until the next frame.
inline WaitAwaiter seconds(double s) { return {s}; }
inline WaitAwaiter nextFrame() { return {0.0}; }

// Owns every running sequence. Owners are opaque keys (the behaviour's handle, packed).
class Scheduler {
 public:
  using ErrorHandler = std::function<void(uint64_t owner, std::string_view name, std::exception_ptr)>;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void setErrorHandler(ErrorHandler h) { onError_ = std::move(h); }
  void setClock(double now, uint64_t frame) {
    now_ = now;
    frame_ = frame;
  }

  // Starts the sequence and runs it up to its first wait.
  void start(uint64_t owner, std::string_view name, Task task);
  // Stops the owner's sequences of that name; stopping the one that is running ends it at its next wait.
  void stop(uint64_t owner, std::string_view name);
  void stopAll(uint64_t owner);
  // Resumes every sequence whose wait is over (the frame's sequences phase, after tweens).
  void resumeDue();

  bool running(uint64_t owner, std::string_view name) const;
  size_t count() const { return live_; }
  void reserve(size_t n);

  // Used by the awaiter.
  void suspend(uint32_t slot, double seconds);

 private:
  struct Entry {
    Task::Handle handle;
    uint64_t owner = 0;
    std::string name;
    uint32_t gen = 0;
    bool live = false;
    bool cancelled = false;
    bool running = false;  // inside its own step: stopping it must wait for its next wait
  };
  struct Wake {
    double time;
    uint64_t frame;  // never before this frame: a wait always lasts into a later frame
    uint32_t slot;
    uint32_t gen;
  };
  void run(uint32_t slot);
  void finish(uint32_t slot);

  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  // Sleeping sequences, in the order they went to sleep. Each frame scans them once, as a timer
  // list would: cheaper than a heap when many are due together, and the order is plain.
  std::vector<Wake> waiting_, scanning_;
  double now_ = 0;
  uint64_t frame_ = 0;
  size_t live_ = 0;
  ErrorHandler onError_;
};

}  // namespace eng
