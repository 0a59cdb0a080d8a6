#include "game/screens/Bath_Scene.h"

#include <algorithm>

#include "engine/tween/tween.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"
#include "game/screens/StickerFlight.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/shown.h"
#include "game/tools/AlphaDragTool.h"
#include "game/tools/DragAlphaINCMulti.h"

using eng::tween::Args;
using eng::tween::Ease;

namespace {

// The jobs in order, by the names of their tools.
constexpr const char* kJobs[] = {"soap", "Sponge", "Towel", "Brush"};
constexpr int kJobCount = static_cast<int>(std::size(kJobs));

}  // namespace

void Bath_Scene::started() {
  for (eng::GameObject o : world().graph().objectsInOrder())
    if (o.name().starts_with("Mud")) mudLeft_.push_back(o);
  for (int i = 0; i < kJobCount; ++i) {
    eng::GameObject tool = find(kJobs[i]);
    AlphaDragTool* t = tool.behaviour<AlphaDragTool>();
    if (!t) throw eng::NullReference("\"" + tool.name() + "\" carries no drag tool");
    // The hand steps aside while a tool is held and comes back a moment after it is let go.
    eng::Event::Ticket down = t->ActionDownEvent.subscribe([this] {
      held_ = true;
      stopSequence("hint");
      eng::GameObject hand = find("Hint");
      eng::tween::stop(hand);
      game::hide(hand);
    });
    eng::Event::Ticket up = t->ActionUpEvent.subscribe([this] {
      held_ = false;
      restartHint(0.8);
    });
    listening_.push_back({tool, down, up});
    if (i > 0) game::hide(tool);
  }
  game::hide(find("Hint"));
  hideEndButtons();
  game::hide(find(kJobs[0]));
  eng::tween::scaleTo(find(kJobs[0]), Args().x(1).y(1).z(1).time(0.6f).delay(0.3f).ease(Ease::easeOutBack));
  restartHint(1.2);
}

void Bath_Scene::destroyed() {
  for (auto& l : listening_)
    if (AlphaDragTool* t = l.tool.alive() ? l.tool.behaviour<AlphaDragTool>() : nullptr) {
      t->ActionDownEvent.unsubscribe(l.down);
      t->ActionUpEvent.unsubscribe(l.up);
    }
}

// A message counts for the job at hand only: a tool that is put away mid-press may still rub.
void Bath_Scene::MudOff(eng::SpriteRef spot) {
  if (job_ != 0) return;
  std::erase(mudLeft_, spot.gameObject());
  cheer();
  if (++mud_ == mudSpots) finishJob();
}

void Bath_Scene::Rinsed() {
  if (job_ != 1) return;
  cheer();
  // Rinsing leaves the tractor dripping, which is the towel's job.
  find("Wet").sprite().color = {1, 1, 1, 1};
  finishJob();
}

void Bath_Scene::Dried() {
  if (job_ != 2) return;
  cheer();
  finishJob();
}

void Bath_Scene::Painted() {
  if (job_ != 3) return;
  cheer();
  if (++paint_ == paintSpots) finishJob();
}


void Bath_Scene::cheer() { find("Cheer").sound().play(); }

void Bath_Scene::finishJob() {
  if (job_ >= kJobCount) return;
  log(std::string("bath: ") + kJobs[job_] + " done");
  eng::tween::scaleTo(find(kJobs[job_]), Args().x(0).y(0).z(0).time(0.35f).ease(Ease::easeInBack));
  eng::tween::punchScale(find("Tractor"), Args().amount({0.12f, 0.12f, 0}).time(0.8f));
  ++job_;
  if (job_ == kJobCount) {
    stopSequence("hint");
    game::hide(find("Hint"));
    startSequence("celebrate", celebrate());
    return;
  }
  eng::tween::scaleTo(find(kJobs[job_]), Args().x(1).y(1).z(1).time(0.6f).delay(0.5f).ease(Ease::easeOutBack));
  if (!held_) restartHint(1.3);
}

void Bath_Scene::restartHint(double after) {
  stopSequence("hint");
  if (job_ < kJobCount) startSequence("hint", hint(after));
}

eng::Vec3 Bath_Scene::hintTarget() {
  if (job_ == 0) {
    std::erase_if(mudLeft_, [](eng::GameObject o) { return !o.alive(); });
    if (!mudLeft_.empty()) return mudLeft_.front().position();
  }
  // The brush's next slot by what counts, not by how it looks: new paint can look done before it
  // counts, and the rust has slots of its own.
  if (job_ == 3)
    if (const DragAlphaINCMulti* brush = find("Brush").behaviour<DragAlphaINCMulti>())
      if (std::optional<eng::Vec3> at = brush->nextPlace()) return *at;
  return find("Tractor").position() + eng::Vec3{0.3f, 0.1f, 0};
}

eng::Task Bath_Scene::hint(double after) {
  eng::GameObject hand = find("Hint");
  co_await eng::seconds(after);
  for (;;) {
    // From where a finger takes the tool to where the tool does its work, then a rub there.
    eng::GameObject tool = find(kJobs[job_]);
    eng::Vec3 grab = world().presses().pressPoint(tool);
    eng::Vec3 to = hintTarget() + (grab - tool.position());
    // A see-through copy of the tool rides under the finger, so the hand is seen to carry it.
    eng::Sprite& ghost = find("HintTool").sprite();
    const eng::Sprite& real = tool.sprite();
    ghost.image = real.image;
    ghost.size = real.size;
    ghost.pivot = real.pivot;
    ghost.color = {1, 1, 1, 0.55f};
    find("HintTool").setLocalPosition(tool.position() - grab);
    hand.setPosition(grab);
    game::show(hand);
    eng::tween::moveTo(hand, Args().position(to).time(1.2f).ease(Ease::easeInOutSine));
    co_await eng::seconds(1.3);
    for (float dx : {0.35f, -0.35f, 0.35f, 0.0f}) {
      eng::tween::moveTo(hand, Args().position(to + eng::Vec3{dx, 0, 0}).time(0.25f).ease(Ease::easeInOutSine));
      co_await eng::seconds(0.25);
    }
    game::hide(hand);
    co_await eng::seconds(0.6);
  }
}

eng::Task Bath_Scene::celebrate() {
  co_await eng::seconds(0.4);
  log("bath: all clean");
  StickerFlight::earn(world(), "bath", find("Tractor").position() + eng::Vec3{0, 0.8f, 0});
  find("Celebration").sound().play();
  find("Confetti").particles().play();
  find("BigStars").particles().play();
  eng::GameObject tractor = find("Tractor");
  eng::Vec3 p = tractor.position();
  for (int hop = 0; hop < 3; ++hop) {
    eng::tween::moveTo(tractor, Args().y(p.y + 0.45f).time(0.3f).ease(Ease::easeOutQuad));
    co_await eng::seconds(0.3);
    eng::tween::moveTo(tractor, Args().y(p.y).time(0.3f).ease(Ease::easeInQuad));
    co_await eng::seconds(0.35);
  }
  co_await eng::seconds(0.6);
  showEndButtons();
}
