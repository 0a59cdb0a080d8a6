/*
 * Logs once a second from a sequence while frame() turns the wheel by elapsed time.
 */
#include "game/demo/Demo.h"

#include <string>

void Demo::started() {
  log("demo started");
  startSequence("tick", tick());
}

// At speed 90, a 0.1 s frame turns it by -9 degrees.
void Demo::frame() { find("Wheel").rotate({0, 0, -spinSpeed * deltaTime()}); }

eng::Task Demo::tick() {
  for (;;) {
    co_await eng::seconds(1);
    log("tick " + std::to_string(++ticks_));
  }
}

void Demo::Spin_ButtonBtnAction() {
  spinSpeed = -spinSpeed;
  log("spin reversed");
}
