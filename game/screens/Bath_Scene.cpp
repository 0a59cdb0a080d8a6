#include "game/screens/Bath_Scene.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/world/tweens.h"
#include "engine/world/world.h"
#include "game/screens/StickerFlight.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/shown.h"
#include "game/tools/AlphaDragTool.h"
#include "game/tools/DragAlphaDECMulti.h"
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
  // The subscribed lambdas hold this, so they must not outlive it. A tool may be gone already,
  // hence the check before its events are touched.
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
  // Messages are what is counted; mudLeft_ serves only to aim the hint. With mudSpots at 10 the
  // tenth message ends the job, and later ones fail the job_ check above.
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

// Stopping first keeps a single hint loop alive. None starts after the last job, which keeps
// kJobs[job_] in hint within the array.
void Bath_Scene::restartHint(double after) {
  stopSequence("hint");
  if (job_ < kJobCount) startSequence("hint", hint(after));
}

eng::Vec3 Bath_Scene::hintTarget() {
  if (job_ == 0)
    if (const DragAlphaDECMulti* soap = find(kJobs[0]).behaviour<DragAlphaDECMulti>()) {
      std::vector<AlphaDragTool::Place> open = soap->openPlaces();
      if (!open.empty()) return open.front().middle();
    }
  // The brush's next slot by what counts, not by how it looks: new paint can look done before it
  // counts, and the rust has slots of its own.
  if (job_ == 3)
    if (const DragAlphaINCMulti* brush = find("Brush").behaviour<DragAlphaINCMulti>())
      if (std::optional<eng::Vec3> at = brush->nextPlace()) return *at;
  return find("Tractor").position() + eng::Vec3{0.3f, 0.1f, 0};
}

namespace {

using Place = AlphaDragTool::Place;

constexpr double kFrame = 1.0 / 60;
constexpr float kSweepSpeed = 4;  // units a second across a spot, as a quick child sweeps
constexpr float kHopSpeed = 10;   // from one spot to the next
constexpr double kDab = 0.5;      // the brush's time at each place a round
constexpr double kHop = 0.08;     // and between places

double travel(eng::Vec3 a, eng::Vec3 b, float speed) {
  return std::max(kFrame, double(std::hypot(b.x - a.x, b.y - a.y) / speed));
}

std::optional<Place> overlap(const Place& a, const Place& b) {
  Place c{{std::max(a.lo.x, b.lo.x), std::max(a.lo.y, b.lo.y), 0}, {std::min(a.hi.x, b.hi.x), std::min(a.hi.y, b.hi.y), 0}};
  if (c.lo.x >= c.hi.x || c.lo.y >= c.hi.y) return std::nullopt;
  return c;
}

}  // namespace

// What the hand shows after it comes to rest: a round that ends where it began and, repeated,
// does the whole job, so a child who copies it over and over finishes. The soap sweeps across
// every spot still muddy, nearest first; the sponge and the towel go to and fro over the
// tractor; the brush dabs, a while each, at every place where slots still to do overlap.
std::vector<Bath_Scene::Stroke> Bath_Scene::rubFrom(eng::Vec3 rest) {
  std::vector<Stroke> round;
  eng::Vec3 at = rest;
  auto go = [&](eng::Vec3 to, double time) {
    round.push_back({to, time});
    at = to;
  };
  std::vector<Place> open;
  if (job_ == 0)
    if (const DragAlphaDECMulti* soap = find(kJobs[0]).behaviour<DragAlphaDECMulti>()) open = soap->openPlaces();
  if (job_ == 3)
    if (const DragAlphaINCMulti* brush = find(kJobs[3]).behaviour<DragAlphaINCMulti>()) open = brush->openPlaces();
  if (job_ == 0 && !open.empty()) {
    while (!open.empty()) {
      auto near = std::min_element(open.begin(), open.end(), [&](const Place& a, const Place& b) {
        return std::hypot(a.middle().x - at.x, a.middle().y - at.y) < std::hypot(b.middle().x - at.x, b.middle().y - at.y);
      });
      eng::Vec3 c = near->middle();
      float reach = 0.85f * (near->hi.x - near->lo.x) / 2;
      float side = at.x <= c.x ? 1.0f : -1.0f;  // across from the near side
      eng::Vec3 from = c - eng::Vec3{side * reach, 0, 0}, to = c + eng::Vec3{side * reach, 0, 0};
      go(from, travel(at, from, kHopSpeed));
      go(to, travel(from, to, kSweepSpeed));
      open.erase(near);
    }
    go(rest, travel(at, rest, kHopSpeed));
    return round;
  }
  if (job_ == 3 && !open.empty()) {
    // Each place a dab covers: where the first slot not yet covered overlaps the most others.
    std::vector<eng::Vec3> dabs{rest};
    std::erase_if(open, [&](const Place& p) { return p.holds(rest); });
    while (!open.empty()) {
      Place region = open.front();
      for (size_t i = 1; i < open.size(); ++i)
        if (std::optional<Place> both = overlap(region, open[i])) region = *both;
      eng::Vec3 c = region.middle();
      dabs.push_back(c);
      std::erase_if(open, [&](const Place& p) { return p.holds(c); });
    }
    for (size_t i = 0; i < dabs.size(); ++i) {
      if (i > 0) go(dabs[i], kHop);
      eng::Vec3 p = dabs[i];
      go(p + eng::Vec3{0, 0.04f, 0}, kDab / 4);
      go(p - eng::Vec3{0, 0.04f, 0}, kDab / 2);
      go(p, kDab / 4);
    }
    if (dabs.size() > 1) go(rest, kHop);
    return round;
  }
  // The sponge and the towel count anywhere over the tractor.
  go(rest + eng::Vec3{0.6f, 0, 0}, 0.125);
  go(rest - eng::Vec3{0.6f, 0, 0}, 0.25);
  go(rest, 0.125);
  return round;
}

eng::Task Bath_Scene::hint(double after) {
  eng::GameObject hand = find("Hint");
  co_await eng::seconds(after);
  for (;;) {
    // From where a finger takes the tool to where the tool does its work, then a round of rubbing.
    eng::GameObject tool = find(kJobs[job_]);
    eng::Vec3 grab = world().presses().pressPoint(tool);
    eng::Vec3 hold = grab - tool.position();
    eng::Vec3 rest = hintTarget();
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
    eng::tween::moveTo(hand, Args().position(rest + hold).time(1.2f).ease(Ease::easeInOutSine));
    co_await eng::seconds(1.3);
    for (const Stroke& s : rubFrom(rest)) {
      eng::tween::moveTo(hand, Args().position(s.to + hold).time(float(s.time)).ease(Ease::linear));
      co_await eng::seconds(s.time);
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
