#pragma once
// The ad networks call back on their own threads. Every callback is handed to the main thread
// through the engine's queue: the behaviour's method runs there, in arrival order, one at a
// time, and only while the behaviour still lives. A callback after the world has ended (networks
// answer at any moment, shutdown included) is dropped by the queue, which the callback keeps.
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/main_thread.h"
#include "engine/world/behaviour.h"

namespace game {

template <class T, class... P>
auto posted(T& self, void (T::*method)(P...)) {
  eng::BehaviourRef<T> ref(&self);
  std::shared_ptr<eng::MainThreadQueue> queue = eng::mainThreadQueueOf(self);
  return [ref, queue, method](const std::decay_t<P>&... args) {
    queue->post([ref, method, ... copies = std::decay_t<P>(args)] {
      if (T* target = ref.get()) (target->*method)(copies...);
    });
  };
}

}  // namespace game
