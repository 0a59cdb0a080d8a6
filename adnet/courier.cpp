#include "adnet/courier.h"

#include <algorithm>

#include "engine/host/host.h"

namespace adnet {

namespace {
// A time within this of the clock counts as due (fixed steps add up with rounding).
constexpr double kSlack = 1e-9;
bool later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
}  // namespace

// Where the program has no threads of its own (the browser), the due work runs inside advance, on
// the main thread, in the same order a worker would deliver it.
Courier::Courier(bool lockstep)
    : lockstep_(lockstep), thread_(eng::host::hasThreads() ? std::thread([this] { run(); }) : std::thread()) {}

Courier::~Courier() { stop(); }

void Courier::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  done_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::vector<Item> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(items_);
  }
}

void Courier::at(double due, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  items_.push_back({due, nextSeq_++, std::move(work)});
  std::push_heap(items_.begin(), items_.end(), [](auto& a, auto& b) { return later(a, b); });
}

void Courier::advance(double now) {
  std::unique_lock lock(mutex_);
  now_ = std::max(now_, now);
  uint64_t ticket = ++asked_;
  if (!thread_.joinable()) {
    deliverDue(lock);
    return;
  }
  wake_.notify_all();
  if (lockstep_) done_.wait(lock, [&] { return answered_ >= ticket; });
}

void Courier::settle() {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) return;  // advance delivered it all
  done_.wait(lock, [&] { return answered_ >= asked_; });
}

double Courier::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

size_t Courier::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void Courier::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || answered_ < asked_; });
    if (stop_) return;
    deliverDue(lock);
    done_.notify_all();
  }
}

void Courier::deliverDue(std::unique_lock<std::mutex>& lock) {
  uint64_t ticket = asked_;
  while (!stop_ && !items_.empty() && items_.front().due <= now_ + kSlack) {
    std::pop_heap(items_.begin(), items_.end(), [](auto& a, auto& b) { return later(a, b); });
    Item item = std::move(items_.back());
    items_.pop_back();
    lock.unlock();
    item.work();
    lock.lock();
  }
  answered_ = ticket;
}

}  // namespace adnet
