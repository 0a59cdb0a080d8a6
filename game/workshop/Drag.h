#pragma once
#include "engine/core/event.h"
#include "engine/world/behaviour.h"

// Makes a workshop tool follow the finger, and carries the towel's, the pump's and the bottle's
// part of their tasks: each tests the tool against its target zone on every drag frame.
class Drag : public eng::Behaviour {
 public:
  void pressBegan() override;
  void pressDragged() override;
  void pressEnded() override;

  // The tool's world position minus the finger's world point, taken at every press.
  eng::Vec3 offset{};
  eng::Event ActionDownEvent, ActionMoveEvent, ActionUpEvent;

 private:
  void towel();
  void pump();
  void bottle();
  // The tool's own Drag goes at the end of this frame; the tool stops following the finger.
  void removeDragOf(const char* tool);

  ENG_REFLECT(Drag)
};
