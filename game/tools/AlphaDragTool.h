#pragma once
// What the alpha-reveal tools share: the tool follows the finger from where it took hold, the
// cursor hides while it is held, three listener lists, and one fade step with its completion.
#include <string>

#include "engine/core/event.h"
#include "engine/world/behaviour.h"

class AlphaDragTool : public eng::Behaviour {
 public:
  // Where the tool itself must be for a slot to count: open on every side.
  struct Place {
    eng::Vec3 lo, hi;
    eng::Vec3 middle() const { return (lo + hi) * 0.5f; }
    bool holds(eng::Vec3 p) const { return lo.x < p.x && lo.y < p.y && p.x < hi.x && p.y < hi.y; }
  };

  // Editor-set, every tool.
  std::string actionName;      // completion message; empty sends none
  eng::SoundRef sound;         // rubbing sound; may be unset
  eng::EmitterRef stars;       // played at each completion; may be unset
  eng::GameObject targetObject;  // receives the message; may be unset

  // Tool world position minus the pointer's world point, taken when the press begins.
  eng::Vec3 offset{};
  eng::Event ActionDownEvent, ActionMoveEvent, ActionUpEvent;

  void created() override;
  void destroyed() override;

 protected:
  // Whether the tool sets its own sorting order, so needs a sprite to set it on.
  virtual bool drawsOnTop() const { return true; }

  void takeHold();  // offset, cursor hidden
  void follow();    // world position := pointer world point + offset
  void letGo();     // cursor shown
  void setSortingOrder(int order) const;

  // One rubbing frame on a counter: completes when the counter is above 1, else steps it and
  // writes the sprite's alpha (the counter when fading in, 1 - counter when fading out).
  void rub(float& counter, bool& done, float step, bool fadesIn, const eng::SpriteRef& spr, bool passSprite);

  // Strictly inside, tested in this order: minX < x, minY < y, x < maxX, y < maxY.
  static bool inRect(eng::Vec3 p, float minX, float minY, float maxX, float maxY);
  // Strictly inside the sprite's local bounds halved about its object's position (neither the
  // object's scale nor its rotation applies).
  static bool inSpriteBox(eng::Vec3 p, const eng::SpriteRef& spr);
  // The same box for the tool itself, when the test point rides offset from it.
  Place placeFor(const eng::SpriteRef& spr, eng::Vec3 testPoint) const;

 private:
  bool holding_ = false;
  bool hasSprite_ = false;
};

// DragAlphaDEC and DragAlphaIN: one sprite, faded while the tool lies inside a fixed rectangle.
class SingleAlphaTool : public AlphaDragTool {
 public:
  float minX = 0, minY = 0, maxX = 0, maxY = 0;  // world units, open
  eng::SpriteRef spr;                            // may be unset: the fade runs without drawing

  float alphaVar = 0;  // fade progress; exactly 1 once done
  bool chk = false;    // done

  void pressDragged() override;

 protected:
  virtual bool fadesIn() const = 0;
};
