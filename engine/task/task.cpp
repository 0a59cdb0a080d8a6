/*
 * Runs timed coroutines in reusable table slots. start takes over the coroutine frame and steps it
 * through run; each wait goes through suspend into waiting_, and resumeDue steps whatever has come
 * due. finish empties a slot and raises its generation, so a wake left by an earlier sequence no
 * longer matches. The clock must be set before resumeDue in a frame, because due times are
 * compared with the stored time and frame.
 */
#include "engine/task/task.h"

#include <algorithm>

#include "engine/core/handle.h"

namespace eng {

namespace {
// Frame times are exact multiples of the step; this only absorbs rounding of the sums.
constexpr double kTimeEpsilon = 1e-6;
}

// The promise already knows its scheduler and slot here: the frame is created suspended, and start
// fills in both before the first resume.
void WaitAwaiter::await_suspend(Task::Handle h) const { h.promise().scheduler->suspend(h.promise().slot, seconds); }

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

void Scheduler::reserve(size_t n) {
  entries_.reserve(n);
  waiting_.reserve(n);
  scanning_.reserve(n);
  free_.reserve(n);
}

void Scheduler::start(uint64_t owner, std::string_view name, Task task) {
  Task::Handle h = task.release();
  if (!h) return;
  uint32_t slot = takeSlot(free_, entries_);
  Entry& e = entries_[slot];
  e.handle = h;
  e.owner = owner;
  e.name.assign(name);
  e.live = true;
  e.cancelled = false;
  ++live_;
  h.promise().scheduler = this;
  h.promise().slot = slot;
  run(slot);
}

void Scheduler::suspend(uint32_t slot, double seconds) {
  // A wait of 0 taken in frame 10 is stored for frame 11, so a sequence waiting in a loop cannot
  // resume again until frame_ moves on. Negative waits count as 0.
  waiting_.push_back({now_ + std::max(0.0, seconds), frame_ + 1, slot, entries_[slot].gen});
}

void Scheduler::run(uint32_t slot) {
  Task::Handle h = entries_[slot].handle;
  entries_[slot].running = true;
  h.resume();
  Entry& e = entries_[slot];  // the resumed code may have started sequences and moved the table
  e.running = false;
  if (auto err = h.promise().error) {
    h.promise().error = nullptr;
    if (onError_ && !e.cancelled) onError_(e.owner, e.name, err);
    finish(slot);
  } else if (h.done() || e.cancelled) {
    finish(slot);
  }
}

void Scheduler::finish(uint32_t slot) {
  Entry& e = entries_[slot];
  if (!e.live) return;
  e.handle.destroy();
  e.handle = {};
  e.live = false;
  e.name.clear();
  ++e.gen;
  --live_;
  free_.push_back(slot);
}

void Scheduler::stop(uint64_t owner, std::string_view name) {
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.live || e.owner != owner || e.name != name) continue;
    // A coroutine must not be destroyed from inside its own step, so it is only marked, and run
    // finishes it once resume returns.
    if (e.running)
      e.cancelled = true;
    else
      finish(i);
  }
}

void Scheduler::stopAll(uint64_t owner) {
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.live || e.owner != owner) continue;
    if (e.running)
      e.cancelled = true;
    else
      finish(i);
  }
}

bool Scheduler::running(uint64_t owner, std::string_view name) const {
  for (auto& e : entries_)
    if (e.live && !e.cancelled && e.owner == owner && e.name == name) return true;
  return false;
}

void Scheduler::resumeDue() {
  // Emptying waiting_ first lets resumed sequences append new waits without disturbing the loop
  // over scanning_.
  scanning_.swap(waiting_);
  for (const Wake& w : scanning_) {
    Entry& e = entries_[w.slot];
    if (!e.live || e.gen != w.gen) continue;  // stopped since it went to sleep
    if (w.frame > frame_ || w.time > now_ + kTimeEpsilon) {
      waiting_.push_back(w);
      continue;
    }
    if (e.cancelled) finish(w.slot);
    else run(w.slot);
  }
  scanning_.clear();
}

}  // namespace eng
