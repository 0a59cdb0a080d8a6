/*
 * Walks an object out and back without end, as one sequence that starts itself again after each
 * round trip.
 */
#include "game/screens/ToAndFro.h"

#include <string>

#include "engine/scene/components.h"
#include "engine/world/tweens.h"

using eng::tween::Args;
using eng::tween::Ease;

void ToAndFro::started() { startSequence("toandfro", toandfro()); }

eng::Task ToAndFro::toandfro() {
  co_await eng::seconds(0.1);

  // With xAxis 2 and a start at x 5, the object aims for 7 and then back to 5.
  eng::Vec3 p = gameObject().position();
  eng::tween::moveTo(gameObject(), Args().x(p.x + xAxis).y(p.y + yAxis).time(time).ease(Ease::linear));
  co_await eng::seconds(time);

  // Each leg starts from wherever the object is now, not from where the last leg aimed.
  eng::Sprite& sprite = gameObject().sprite();
  sprite.flipX = !sprite.flipX;
  p = gameObject().position();
  eng::tween::moveTo(gameObject(), Args().x(p.x - xAxis).y(p.y - yAxis).time(time).ease(Ease::linear));
  co_await eng::seconds(time);

  eng::Sprite& again = gameObject().sprite();
  // The second flip restores the facing the round began with, so the next starts alike.
  again.flipX = !again.flipX;
  startSequence("toandfro", toandfro());
}

// Zero alpha makes the gem transparent; the object itself stays in the scene.
void ToAndFro::onGems(int i) { find("gm" + std::to_string(i)).sprite().color = {1, 1, 1, 0}; }
