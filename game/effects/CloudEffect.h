#pragma once
#include "engine/world/behaviour.h"

// Glides a cloud from where it stands to (finalx, finaly), jumps it back to (initialx, initialy, 0)
// and glides again, for as long as the cloud is there.
class CloudEffect : public eng::Behaviour {
 public:
  float finalx = 0;
  float finaly = 0;
  float initialx = 0;
  float initialy = 0;
  float time = 0;  // seconds of one glide, and of the wait before each jump back

  void started() override;

 private:
  void moveLeft();
  eng::Task reposition();

  ENG_REFLECT(CloudEffect, ENG_FIELD(finalx), ENG_FIELD(finaly), ENG_FIELD(initialx), ENG_FIELD(initialy),
              ENG_FIELD(time))
};
