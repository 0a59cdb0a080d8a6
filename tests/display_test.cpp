// Drawing and sound through SDL: pixels of the offscreen software renderer at a few known
// points of small inline scenes, and the mixer's voices.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"
#include "engine/core/random.h"
#include "engine/fx/particles.h"
#include "engine/gfx/display.h"
#include "engine/gfx/raster_cache.h"
#include "engine/gfx/texture_cache.h"
#include "engine/world/overlays.h"
#include "engine/world/registry.h"
#include "engine/world/world.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// The build passes the folder in as a macro. It serves as asset root for both the world and the
// display.
const std::string kData = WRENCHY_TEST_DATA_DIR;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Lets a failed expectation print the colour it found.
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Compares channel by channel. The default tolerance of 2 absorbs rounding in blending; tests that
// need an untouched pixel pass 0.
bool near(Rgb a, Rgb b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Clamps before scaling, so 2 gives 255 and -1 gives 0. A half rounds away from zero: 0.5 gives
// 127.5 and then 128.
int clampedByte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Rows are packed without padding, four bytes a pixel, and alpha is dropped. Nothing checks the
// range, so x and y must lie inside the image.
Rgb pixel(const eng::Image& img, int x, int y) {
  const uint8_t* p = img.rgba.data() + (size_t(y) * img.width + x) * 4;
  return {p[0], p[1], p[2]};
}

// An offscreen software renderer of 480 x 270 pixels, about 41 pixels per unit.
eng::DisplayOptions stageOptions() {
  // Must be set before the display opens, since SDL reads its driver from the environment; the
  // dummy driver needs no screen.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  eng::DisplayOptions options;
  options.window = false;
  options.softwareRenderer = true;
  options.width = 480;
  options.height = 270;
  return options;
}

// A small world drawn by that renderer.
struct Stage {
  // Members are destroyed in reverse order, so the display goes before the world and the world
  // before the registry it was built with.
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::Display> display;
  eng::Image frame;

  // The display's log lines go to the world's log, where tests count them. A failed open leaves
  // display null, which the first test asserts against.
  explicit Stage(const eng::DisplayOptions& options = stageOptions()) {
    world = std::make_unique<eng::World>(registry, eng::WorldConfig{kData, 1});
    display = eng::Display::open(options, kData, world->log()).value;
  }

  // Builds the sprite by hand and hangs it on the object's data, without a scene file. The
  // position is local, so with a parent it goes through the parent's transform; an empty
  // GameObject means no parent.
  GameObject sprite(const std::string& name, const std::string& image, Vec3 at = {}, int order = 0,
                    GameObject parent = {}) {
    GameObject o = world->graph().createObject(name, parent);
    o.setLocalPosition(at);
    auto s = std::make_unique<eng::Sprite>();
    s->image = image;
    s->sortingOrder = order;
    world->graph().data(o.id())->sprite = std::move(s);
    return o;
  }

  // Renders and keeps the capture. at() and sky() read that kept frame, so a change to the world
  // is seen only after another draw(), and the returned reference shows the newer picture from
  // then on.
  const eng::Image& draw() {
    display->render(*world);
    frame = display->capture();
    return frame;
  }
  // Goes through the camera, so tests name world points instead of pixels. The fraction is cut
  // off, and the point must be on screen.
  Rgb at(Vec3 worldPoint) const {
    Vec2 px = world->camera().worldToScreen(worldPoint);
    return pixel(frame, static_cast<int>(px.x), static_cast<int>(px.y));
  }
  // One pixel near the top-left corner stands for the background, so a test that uses it must
  // leave that corner uncovered.
  Rgb sky() const { return pixel(frame, 1, 1); }
};

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

TEST(Display, OpensOffscreenAndClearsToTheSkyNotBlack) {
  Stage s;
  ASSERT_NE(s.display, nullptr);
  const eng::Image& img = s.draw();
  ASSERT_EQ(img.width, 480);
  ASSERT_EQ(img.height, 270);
  // The camera takes its screen size from the drawing; without that, world points could not be
  // turned into pixels of this frame.
  EXPECT_EQ(s.world->camera().screenWidth(), 480);
  Rgb sky = s.sky();
  // A sum above 300 out of 765 rules out black and anything near it.
  EXPECT_GT(sky.r + sky.g + sky.b, 300) << sky;
  // The far corner must match exactly, so the clear reaches the last pixel.
  EXPECT_TRUE(near(pixel(img, 479, 269), sky, 0));
}

TEST(Display, TintMultipliesTheColourClampedOnlyWhenDrawn) {
  struct Case {
    Color tint;
  } cases[] = {
      {{1, 1, 1, 1}}, {{1, 0, 0, 1}}, {{0.5f, 0.25f, 1, 1}}, {{2, -1, 1.5f, 1}}, {{1, 1, 1, 0.5f}}, {{1, 0, 0, 0}},
      {{0.2f, 3, 0.6f, 4}},
  };
  // The list covers plain tints, values below 0 and above 1, half alpha, zero alpha and an alpha
  // above 1.
  for (const Case& c : cases) {
    Stage s;
    GameObject o = s.sprite("square", "images/white_square.svg");
    o.sprite().color = c.tint;
    s.draw();
    EXPECT_EQ(o.sprite().color, c.tint) << "the stored colour is kept as set";
    Rgb sky = s.sky();
    // Alpha is clamped as well: 4 draws as fully opaque, and 0 leaves the sky as it was.
    float a = std::clamp(c.tint.a, 0.0f, 1.0f);
    // The usual mix of source and background. The square is white, so its colour is the clamped
    // tint itself: white at alpha 0.5 gives half of 255 plus half of the sky in each channel.
    Rgb want{static_cast<int>(std::lround(clampedByte(c.tint.r) * a + sky.r * (1 - a))),
             static_cast<int>(std::lround(clampedByte(c.tint.g) * a + sky.g * (1 - a))),
             static_cast<int>(std::lround(clampedByte(c.tint.b) * a + sky.b * (1 - a)))};
    Rgb got = s.at({0, 0, 0});
    EXPECT_TRUE(near(got, want)) << "tint " << c.tint.r << "," << c.tint.g << "," << c.tint.b << "," << c.tint.a
                                 << ": got " << got << " want " << want;
  }
}

// Each case probes one point the box must cover and two it must not, the latter chosen where a
// wrong pivot, axis direction or turn would put it. For the quarter turn, a 2 by 0.5 box from its
// bottom-left pivot ends up over x -0.5 to 0 and y 0 to 2; the outside points lie where it would
// be unturned and where a clockwise turn would take it.
TEST(Display, PivotSizeRotationAndParentsPlaceTheSpriteWithYUp) {
  struct Case {
    const char* what;
    Vec2 pivot;
    Vec2 size;
    float rotation;  // local z, degrees, counter-clockwise
    bool underTurnedParent;
    Vec3 inside, outside1, outside2;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {1, 1}, 0, false, {0.4f, 0.4f}, {0.6f, 0}, {0, -0.6f}},
      {"pivot bottom left reaches up and right", {0, 0}, {1, 1}, 0, false, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}},
      {"pivot top left reaches down", {0, 1}, {1, 1}, 0, false, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}},
      {"a quarter turn is counter-clockwise", {0, 0}, {2, 0.5f}, 90, false, {-0.25f, 1.5f}, {1.5f, 0.25f}, {0.25f, -1.5f}},
      {"size in world units", {0.5f, 0.5f}, {3, 1}, 0, false, {1.4f, 0}, {1.6f, 0}, {0, 0.6f}},
      {"child of a turned parent", {0.5f, 0.5f}, {0.5f, 0.5f}, 0, true, {1, 2}, {2, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    Stage s;
    GameObject parent;
    Vec3 at{};
    if (c.underTurnedParent) {
      parent = s.world->graph().createObject("parent");
      parent.setLocalPosition({1, 1, 0});
      parent.setLocalEulerAngles({0, 0, 90});
      // The parent's quarter turn takes the offset (1, 0) to (0, 1), which is added to (1, 1). The
      // outside points are (2, 1), where the child would be if the turn were ignored, and the
      // parent's own place.
      at = {1, 0, 0};  // becomes (1, 2) in the world
    }
    GameObject o = s.sprite("box", "images/red_square.svg", at, 0, parent);
    o.sprite().pivot = c.pivot;
    o.sprite().size = c.size;
    o.setLocalEulerAngles({0, 0, c.rotation});
    s.draw();
    EXPECT_TRUE(near(s.at(c.inside), kRed)) << c.what << ": inside is " << s.at(c.inside);
    EXPECT_TRUE(near(s.at(c.outside1), s.sky())) << c.what << ": outside is " << s.at(c.outside1);
    EXPECT_TRUE(near(s.at(c.outside2), s.sky())) << c.what << ": outside is " << s.at(c.outside2);
  }
}

// Each flip, negative x scale or half turn about y swaps the sides once, so two of them cancel:
// flipX with x scale -1 shows the picture as it was.
TEST(Display, FlipXAndMirroringScalesShowThePictureMirrored) {
  struct Case {
    bool flipX;
    Vec3 scale;
    Vec3 euler;
    bool mirrored;
  } cases[] = {
      {false, {1, 1, 1}, {}, false},         {true, {1, 1, 1}, {}, true},
      {false, {-1, 1, 1}, {}, true},         {true, {-1, 1, 1}, {}, false},
      {false, {1, 1, 1}, {0, 180, 0}, true}, {false, {-1, -1, 1}, {}, true},  // a half turn swaps the sides too
  };
  for (const Case& c : cases) {
    Stage s;
    GameObject o = s.sprite("halves", "images/red_left_blue_right.svg");
    // Two units wide and centred, each colour fills one unit, so the probes at -0.5 and 0.5 hit
    // the middle of each half.
    o.sprite().size = {2, 2};
    o.sprite().flipX = c.flipX;
    o.setLocalScale(c.scale);
    o.setLocalEulerAngles(c.euler);
    s.draw();
    Rgb left = s.at({-0.5f, 0, 0}), right = s.at({0.5f, 0, 0});
    EXPECT_TRUE(near(left, c.mirrored ? kBlue : kRed)) << "flipX " << c.flipX << " scale x " << c.scale.x << ": " << left;
    EXPECT_TRUE(near(right, c.mirrored ? kRed : kBlue)) << "flipX " << c.flipX << " scale x " << c.scale.x << ": " << right;
  }
}

// Layer is compared first, then sorting order, then place in the scene. Red on layer 1 with order
// 0 covers blue on layer 0 with order 50; with both equal, the one created later wins.
TEST(Display, LayerThenSortingOrderThenSceneOrderDecideWhatIsOnTop) {
  struct Case {
    int redLayer, redOrder, blueLayer, blueOrder;
    bool redCreatedFirst;
    bool redOnTop;
  } cases[] = {
      {0, 1, 0, 0, true, true},  {0, 1, 0, 0, false, true}, {0, -3, 0, 2, false, false},
      {0, 0, 0, 0, true, false}, {0, 0, 0, 0, false, true},  // equal orders: later in the scene is on top
      {1, 0, 0, 50, true, true}, {0, 50, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    Stage s;
    // Kept as callables so that each case can choose the creation order, which settles ties.
    auto red = [&] { s.sprite("red", "images/red_square.svg").sprite().sortingOrder = c.redOrder; };
    auto blue = [&] { s.sprite("blue", "images/blue_square.svg").sprite().sortingOrder = c.blueOrder; };
    if (c.redCreatedFirst) red(), blue();
    else blue(), red();
    // Layers are set once both exist, so they cannot disturb the creation order under test.
    s.world->graph().find("red").sprite().layer = c.redLayer;
    s.world->graph().find("blue").sprite().layer = c.blueLayer;
    s.draw();
    EXPECT_TRUE(near(s.at({0, 0, 0}), c.redOnTop ? kRed : kBlue))
        << "red " << c.redLayer << "/" << c.redOrder << " blue " << c.blueLayer << "/" << c.blueOrder;
  }
}

TEST(Display, AUiImageIsDrawnLikeASpriteAtItsSortingOrder) {
  Stage s;
  GameObject panel = s.world->graph().createObject("panel");
  auto ui = std::make_unique<eng::UiImage>();
  ui->texture = "images/white_square.svg";
  ui->size = {2, 1};
  ui->color = {1, 0, 0, 1};
  ui->sortingOrder = 10;
  // Taken before the pointer is moved away. The move hands over ownership without moving the
  // object, so this reference stays good for the later change of order.
  eng::UiImage& image = *ui;
  s.world->graph().data(panel.id())->uiImage = std::move(ui);
  s.sprite("blue", "images/blue_square.svg").sprite().sortingOrder = 20;
  s.draw();
  EXPECT_TRUE(near(s.at({0, 0, 0}), kBlue)) << "under the sprite of higher order";
  // At 0.9 the point is inside the image's half width of 1 and past the blue square; the next
  // probe, 0.6 up, is beyond its half height of 0.5.
  EXPECT_TRUE(near(s.at({0.9f, 0, 0}), kRed)) << "its own size, tinted";
  EXPECT_TRUE(near(s.at({0, 0.6f, 0}), s.sky()));
  image.sortingOrder = 30;
  s.draw();
  EXPECT_TRUE(near(s.at({0, 0, 0}), kRed)) << "over it at a higher order";
}

TEST(Display, HiddenObjectsAreNotDrawn) {
  struct Case {
    const char* how;
    // A plain function pointer: the lambdas capture nothing and get both objects, so a case can
    // hide the box itself or act through its parent.
    void (*hide)(GameObject self, GameObject parent);
  } cases[] = {
      {"zero x scale", [](GameObject o, GameObject) { o.setLocalScale({0, 1, 1}); }},
      {"zero y scale", [](GameObject o, GameObject) { o.setLocalScale({1, 0, 1}); }},
      {"parent scaled to zero", [](GameObject, GameObject p) { p.setLocalScale({0, 0, 0}); }},
      {"sprite not visible", [](GameObject o, GameObject) { o.sprite().visible = false; }},
      {"object inactive", [](GameObject o, GameObject) { o.setActive(false); }},
      {"parent inactive", [](GameObject, GameObject p) { p.setActive(false); }},
  };
  for (const Case& c : cases) {
    Stage s;
    GameObject parent = s.world->graph().createObject("parent");
    GameObject o = s.sprite("box", "images/red_square.svg", {}, 0, parent);
    // Drawn once before hiding, so the sky seen later comes from the hiding and not from a box
    // that never appeared.
    s.draw();
    ASSERT_TRUE(near(s.at({0, 0, 0}), kRed)) << c.how << ": drawn before hiding";
    c.hide(o, parent);
    s.draw();
    EXPECT_TRUE(near(s.at({0, 0, 0}), s.sky())) << c.how << ": " << s.at({0, 0, 0});
  }
}

// The pressed look belongs to the drawing alone. The test presses through the pointer, steps,
// draws and then checks that the object's own scale is still 1.
TEST(Display, APressedButtonIsDrawnSmallerAndTintedWhileItsTransformStays) {
  Stage s;
  GameObject b = s.sprite("Button", "images/red_square.svg");
  // Sprite, collider and button are attached straight to the object's data.
  auto& d = *s.world->graph().data(b.id());
  d.collider2D = std::make_unique<eng::Collider2D>();
  d.button = std::make_unique<eng::TapButton>();
  d.button->handler = "Nothing";
  d.button->pressedScale = 0.5f;
  d.button->pressedTint = {0.5f, 0.5f, 0.5f, 1};
  // One step passes before the press, and the first probe records the resting size.
  s.world->step(1.0 / 60);
  s.draw();
  EXPECT_TRUE(near(s.at({0.4f, 0, 0}), kRed)) << "at rest, full size";
  // Pressed at the button's centre; the step that follows is what lets the world act on it.
  s.world->pointer().press(s.world->camera().worldToScreen({0, 0, 0}));
  s.world->step(1.0 / 60);
  s.draw();
  EXPECT_TRUE(near(s.at({0.4f, 0, 0}), s.sky())) << "half size while pressed: " << s.at({0.4f, 0, 0});
  // Half of 255 is 127.5, hence 128. The centre stays covered at half size, so this pixel tests
  // the tint apart from the scale.
  EXPECT_TRUE(near(s.at({0, 0, 0}), {128, 0, 0}, 2)) << "tinted: " << s.at({0, 0, 0});
  EXPECT_EQ(b.localScale(), (Vec3{1, 1, 1}));
  // Ends the frame of the press before the pointer moves. The pointer is not released: sliding off
  // is enough to end the pressed look.
  s.world->pointer().beginFrame();
  s.world->pointer().moveTo(s.world->camera().worldToScreen({3, 0, 0}));
  s.world->step(1.0 / 60);
  s.draw();
  EXPECT_TRUE(near(s.at({0.4f, 0, 0}), kRed)) << "the finger slid off";
}

TEST(Display, ALockedButtonsNotYetShakeIsDrawnAsideWithItsChildWhileItsTransformStays) {
  Stage s;
  GameObject b = s.sprite("Button", "images/red_square.svg");
  // A child of the button, above it and smaller, in its own colour so that its edge can be
  // followed separately from the button's.
  GameObject mark = s.sprite("Mark", "images/blue_square.svg", {0, 0.75f, 0}, 1, b);
  mark.setLocalScale({0.5f, 0.5f, 1});
  auto& d = *s.world->graph().data(b.id());
  d.collider2D = std::make_unique<eng::Collider2D>();
  d.button = std::make_unique<eng::TapButton>();
  d.button->handler = "Nothing";
  d.button->enabled = false;
  // White leaves the colours unchanged, so the locked look does not hide the red that the edge
  // search looks for.
  d.button->disabledTint = {1, 1, 1, 1};
  d.button->lockedShake = 0.3f;
  s.world->step(1.0 / 60);
  // The left edge of a colour along a row of the picture, in pixels.
  auto leftEdge = [&](float y, Rgb colour) {
    s.draw();
    Vec2 row = s.world->camera().worldToScreen({0, y, 0});
    for (int x = 0; x < s.frame.width; ++x)
      if (near(pixel(s.frame, x, static_cast<int>(row.y)), colour, 8)) return x;
    return -1;
  };
  // The edges at rest, from which every later shift is measured.
  int restButton = leftEdge(0, kRed), restMark = leftEdge(0.75f, kBlue);
  ASSERT_GE(restButton, 0);
  ASSERT_GE(restMark, 0);
  eng::Pointer& p = s.world->pointer();
  // A whole tap: press in one step and release in the next, with beginFrame between them so that
  // each falls in its own frame.
  p.press(s.world->camera().worldToScreen({0, 0, 0}));
  s.world->step(1.0 / 60);
  p.beginFrame();
  p.release();
  s.world->step(1.0 / 60);
  p.beginFrame();
  float ppu = s.world->camera().pixelsPerUnit();
  int widest = 0;
  // Thirty steps of a sixtieth make half a second, by the end of which the edge must be back where
  // it started.
  for (int f = 0; f < 30; ++f) {
    s.world->step(1.0 / 60);
    float x = s.world->presses().lockedShakeOffset();
    int button = leftEdge(0, kRed) - restButton, carried = leftEdge(0.75f, kBlue) - restMark;
    // The offset is in world units, so pixels per unit turns it into a shift of the edge. Edges
    // are found at whole pixels, hence the margin of 1.5.
    EXPECT_NEAR(button, x * ppu, 1.5) << "frame " << f;
    EXPECT_NEAR(carried, x * ppu, 1.5) << "what the button carries shakes with it, frame " << f;
    widest = std::max(widest, std::abs(button));
    // The shake is added while drawing; the position that game code reads never moves.
    EXPECT_EQ(b.localPosition(), (Vec3{0, 0, 0}));
  }
  // At about 41 pixels a unit this asks for a swing of more than 8 pixels. Without it, a shake of
  // zero would pass the comparisons in the loop.
  EXPECT_GT(widest, 0.2f * ppu) << "a shake a child sees";
  EXPECT_EQ(leftEdge(0, kRed), restButton) << "back in place";
}

TEST(Display, ALockedButtonIsDrawnDimmedAndFullyBrightOnceUnlocked) {
  Stage s;
  GameObject b = s.sprite("Button", "images/red_square.svg");
  auto& d = *s.world->graph().data(b.id());
  // No collider here: the locked look follows from the button alone.
  d.button = std::make_unique<eng::TapButton>();
  d.button->handler = "Nothing";
  d.button->enabled = false;
  d.button->disabledTint = {0.5f, 0.5f, 0.5f, 1};
  s.world->step(1.0 / 60);
  s.draw();
  EXPECT_TRUE(near(s.at({0, 0, 0}), {128, 0, 0}, 2)) << "locked: " << s.at({0, 0, 0});
  d.button->enabled = true;
  // Drawn again without a step, so the look is taken from the button's state at the moment of
  // drawing.
  s.draw();
  EXPECT_TRUE(near(s.at({0, 0, 0}), kRed)) << "unlocked: " << s.at({0, 0, 0});
  EXPECT_EQ(b.sprite().color, (eng::Color{1, 1, 1, 1})) << "the look is never written into the sprite";
}

TEST(Display, TouchAndMouseFeedOnePointerAndMouseCopiesOfTouchAreSkipped) {
  Stage s;
  eng::Pointer& p = s.world->pointer();
  eng::Camera& cam = s.world->camera();
  // Touch positions are fractions of the screen from 0 to 1. Events go through SDL's own queue, so
  // pollEvents sees them as it would real input.
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  // Mouse positions are whole pixels. The which field names the device, and SDL marks its mouse
  // copies of touches there with SDL_TOUCH_MOUSEID.
  auto mouse = [](Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  // beginFrame comes first so that the pressed and released flags speak only of the events polled
  // after it. The result turns false once a quit has been seen.
  auto poll = [&] {
    p.beginFrame();
    return s.display->pollEvents(p, cam);
  };

  finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  ASSERT_TRUE(poll());
  EXPECT_TRUE(p.pressedThisFrame());
  // 0.25 of 480 is 120 and 0.5 of 270 is 135.
  EXPECT_EQ(p.screen(), (Vec2{120, 135})) << "normalised touch times the output size";
  EXPECT_EQ(cam.screenWidth(), 480);

  finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is not the pointer
  finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
  mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 400, 10);  // SDL's mouse copy of a touch
  poll();
  EXPECT_FALSE(p.pressedThisFrame());
  // Neither the second finger nor the copied click at (400, 10) moved the pointer.
  EXPECT_EQ(p.screen(), (Vec2{120, 135}));

  finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
  poll();
  // 0.25 of 270 is 67.5: touch keeps its fraction of a pixel.
  EXPECT_EQ(p.screen(), (Vec2{240, 67.5f}));
  EXPECT_TRUE(p.held());
  finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
  poll();
  EXPECT_TRUE(p.held()) << "lifting the other finger does not release";
  // The finger that began the press is the one that ends it.
  finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
  poll();
  EXPECT_TRUE(p.releasedThisFrame());

  // With no finger down, a real mouse drives the same pointer, and its pixels are used unscaled.
  mouse(SDL_MOUSEBUTTONDOWN, 0, 50, 60);
  poll();
  EXPECT_TRUE(p.pressedThisFrame());
  EXPECT_EQ(p.screen(), (Vec2{50, 60}));
  mouse(SDL_MOUSEBUTTONUP, 0, 70, 80);
  poll();
  EXPECT_TRUE(p.releasedThisFrame());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(poll());
  // No event is waiting this time, so the answer comes from remembering the quit.
  EXPECT_FALSE(poll()) << "and stays quit";
}

// Pixels of roughly one colour inside a world-space box, and their centre.
struct Count {
  // While counting, cx and cy hold sums; they become averages at the end, and stay 0 when nothing
  // matched.
  int n = 0;
  float cx = 0, cy = 0;
};
// Counts the pixels that satisfy pred in a box given in world units. The box is clipped to the
// frame, its right and bottom edges are left out, and it reads the last drawn frame.
template <class Pred>
Count countIn(const Stage& s, Vec2 lo, Vec2 hi, Pred pred) {
  Count c;
  // World y points up and picture y down, so the top-left pixel comes from the lowest x and the
  // highest y.
  Vec2 a = s.world->camera().worldToScreen({lo.x, hi.y, 0}), b = s.world->camera().worldToScreen({hi.x, lo.y, 0});
  for (int y = std::max(0, int(a.y)); y < std::min(s.frame.height, int(b.y)); ++y)
    for (int x = std::max(0, int(a.x)); x < std::min(s.frame.width, int(b.x)); ++x)
      if (pred(pixel(s.frame, x, y))) {
        ++c.n;
        c.cx += x;
        c.cy += y;
      }
  if (c.n) c.cx /= c.n, c.cy /= c.n;
  return c;
}

TEST(Display, TextIsDrawnInItsColourWithADarkOutlineCentredOnTheObject) {
  Stage s;
  GameObject label = s.world->graph().createObject("label");
  label.setLocalPosition({2, 1, 0});
  auto t = std::make_unique<eng::UiText>();
  // The word reads the same mirrored, so its pixels balance on the label's centre across. The U is
  // heavier at its foot, which the margin of 6 pixels allows for vertically.
  t->text = "HUH";
  t->fontSize = 0.8f;
  t->color = {0, 1, 0, 1};
  s.world->graph().data(label.id())->uiText = std::move(t);
  s.draw();

  // The thresholds leave out pixels where the text blends into its outline or the sky, so only
  // solid colour is counted.
  auto green = [](Rgb c) { return c.g > 200 && c.r < 60 && c.b < 60; };
  auto dark = [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; };
  Count g = countIn(s, {-2.4f, -1.7f}, {4.8f, 2.7f}, green);
  EXPECT_GT(g.n, 300) << "text pixels in the text colour";
  EXPECT_GT(countIn(s, {-2.4f, -1.7f}, {4.8f, 2.7f}, dark).n, 100) << "an outline";
  Vec2 centre = s.world->camera().worldToScreen({2, 1, 0});
  EXPECT_NEAR(g.cx, centre.x, 6) << "centred across";
  EXPECT_NEAR(g.cy, centre.y, 6) << "centred up and down";
  // The cap height is the font size: "H" stands about 0.8 units (40 px) tall.
  Count column = countIn(s, {-2.4f, 1.0f + 0.3f}, {4.8f, 1.0f + 0.6f}, green);
  // A cap height of 0.8 centred on the label reaches 0.4 above it, so the band from 0.3 to 0.6
  // must hold some green and everything from 0.55 up must hold none.
  EXPECT_GT(column.n, 0) << "letters reach 0.3 above the middle";
  EXPECT_EQ(countIn(s, {-2.4f, 1.0f + 0.55f}, {4.8f, 2.7f}, green).n, 0) << "and stop near 0.4";

  // Scaled with its object: twice the scale, twice the cap height.
  label.setLocalScale({2, 2, 1});
  s.draw();
  // At twice the scale the letters reach 0.8 above the middle: green between 0.7 and 0.85, none
  // from 0.95 up.
  EXPECT_GT(countIn(s, {-2.4f, 1.0f + 0.7f}, {4.8f, 1.0f + 0.85f}, green).n, 0) << "letters reach 0.7 above the middle";
  EXPECT_EQ(countIn(s, {-2.4f, 1.0f + 0.95f}, {4.8f, 2.7f}, green).n, 0) << "and stop near 0.8";

  label.setLocalScale({0, 0, 0});
  s.draw();
  EXPECT_EQ(countIn(s, {-2.4f, -1.7f}, {4.8f, 2.7f}, green).n, 0) << "hidden at scale 0";
}

TEST(Display, ParticlesAreDrawnWithSizeAndColourAlongTheirLife) {
  Stage s;
  GameObject o = s.world->graph().createObject("sparks");
  o.setLocalPosition({1, 0.5f, 0});
  auto e = std::make_unique<eng::ParticleEmitter>();
  e->image = "images/white_square.svg";
  // One particle and no steady emission, with speed, gravity and lifetime jitter all zero, so it
  // stays on its emitter and its age is known exactly.
  e->burst = 1;
  e->emissionRate = 0;
  e->looping = false;
  e->duration = 100;
  e->speed = 0;
  e->gravity = {};
  e->lifetime = 1;
  e->lifetimeJitter = 0;
  e->startSize = 1;
  e->endSize = 0.2f;
  e->startColor = {1, 0, 0, 1};
  e->endColor = {0, 0, 1, 1};
  // Refers to the emitter itself, which stays where it is when the pointer is moved into the
  // object.
  eng::ParticleEmitter& em = *e;
  s.world->graph().data(o.id())->particles = std::move(e);
  eng::Random random(5);
  // The emitter is driven by hand with a seeded random source instead of through the world, so the
  // same particle comes out on every run.
  em.play();
  eng::ParticleSystem::step(em, 0.001f, {1, 0.5f, 0}, random);
  // With the short step before it, 0.501 of a lifetime of 1 has passed. The extra thousandth
  // shifts a colour channel by less than one level, well inside the tolerance.
  eng::ParticleSystem::step(em, 0.5f, {1, 0.5f, 0}, random);
  ASSERT_EQ(em.live().size(), 1u);
  s.draw();
  // Halfway through its life: halfway from start to end size (times its own random scale),
  // and halfway from red to blue.
  const eng::Particle& p = em.live()[0];
  // Half the side of the square at this moment: the size halfway from 1 to 0.2 is 0.6, times the
  // particle's own scale, divided by two.
  float half = (1 + 0.2f) / 2 * p.sizeScale / 2;
  float a = p.rotation * eng::kDegToRad;
  // A point at distance d from the centre along the particle's own turned x axis. Probes at 0.85
  // and 1.15 of the half side fall just within and just beyond its edge.
  auto along = [&](float d) { return Vec3{1 + std::cos(a) * d, 0.5f + std::sin(a) * d, 0}; };
  EXPECT_TRUE(near(s.at(along(0.85f * half)), {128, 0, 128}, 3)) << s.at(along(0.85f * half));
  EXPECT_TRUE(near(s.at(along(1.15f * half)), s.sky())) << "no larger than its size now";
  // Turned by its rotation: the corner, out along the diagonal, is covered. The seed gives a
  // turn far from a right angle, where an unturned square would miss this point.
  ASSERT_TRUE(std::fmod(p.rotation, 90.0f) > 20 && std::fmod(p.rotation, 90.0f) < 70) << p.rotation;
  // The same along the diagonal; 0.785398 is an eighth of a turn in radians. A corner lies 1.414
  // half sides out, so 1.3 is still covered.
  auto diagonal = [&](float d) { return Vec3{1 + std::cos(a + 0.785398f) * d, 0.5f + std::sin(a + 0.785398f) * d, 0}; };
  EXPECT_TRUE(near(s.at(diagonal(1.3f * half)), {128, 0, 128}, 3)) << s.at(diagonal(1.3f * half));
  EXPECT_TRUE(near(s.at({-1, 0.5f, 0}), s.sky()));

  em.additive = true;
  s.draw();
  Rgb sky = s.sky(), got = s.at({1, 0.5f, 0});
  // Additive drawing adds the particle's colour to the sky and stops at 255, so green, which is 0
  // at half life, stays the sky's.
  EXPECT_TRUE(near(got, {std::min(255, sky.r + 128), sky.g, std::min(255, sky.b + 128)}, 3)) << "additive: " << got;
}

TEST(Display, ALightBrightensThePixelsAroundIt) {
  Stage s;
  GameObject o = s.world->graph().createObject("lamp");
  o.setLocalPosition({1, 0, 0});
  auto l = std::make_unique<eng::Light>();
  l->color = {1, 1, 1, 1};
  l->intensity = 0.5f;
  l->range = 1;
  // Kept for changing the intensity after the light has been handed to the object.
  eng::Light& light = *l;
  s.world->graph().data(o.id())->light = std::move(l);
  s.draw();
  auto sum = [](Rgb c) { return c.r + c.g + c.b; };
  // The lamp stands at x 1 with range 1, so 1.5 is halfway out, and 2.2, probed below, is 1.2 away
  // and out of reach.
  Rgb sky = s.sky(), centre = s.at({1, 0, 0}), halfway = s.at({1.5f, 0, 0});
  EXPECT_GT(sum(centre), sum(sky) + 40) << centre;
  EXPECT_GT(sum(halfway), sum(sky)) << halfway;
  // Brightness has to fall from the centre outwards; an even patch of light would fail here.
  EXPECT_LT(sum(halfway), sum(centre));
  EXPECT_TRUE(near(s.at({2.2f, 0, 0}), sky, 0)) << "beyond its range";
  EXPECT_TRUE(near(s.at({-1, 0, 0}), sky, 0));

  light.intensity = 0;
  // At zero intensity even the lamp's centre must match the sky exactly.
  s.draw();
  EXPECT_TRUE(near(s.at({1, 0, 0}), sky, 0)) << "no light at zero intensity";
}

TEST(Display, AMissingImageIsReportedOnceAndTheRestIsStillDrawn) {
  Stage s;
  s.sprite("ghost", "images/not_there.svg", {-1, 0, 0});
  s.sprite("box", "images/red_square.svg", {1, 0, 0});
  s.draw();
  // The second draw asks for the missing file again, so a report made every frame would show up as
  // a second line.
  s.draw();
  int lines = 0;
  for (auto& line : s.world->log().lines())
    if (line.level == eng::LogLevel::Error && line.text.find("images/not_there.svg") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(near(s.at({-1, 0, 0}), s.sky()));
  EXPECT_TRUE(near(s.at({1, 0, 0}), kRed));
}

// The room left is the usable screen minus the window's frame, and the smaller of the two ratios
// scales both sides. For the laptop, 1366 by 740 less 8 by 40 leaves 1358 by 700; 700 / 720 is the
// tighter ratio, so 1280 becomes 1244. For the narrow screen 1272 / 2340 decides, and 1080 becomes
// 587.
TEST(Display, TheWindowFitsTheUsableScreenWithItsFrameAndKeepsItsShape) {
  struct Case {
    const char* what;
    eng::WindowSize want, usable, frame, got;
  } cases[] = {
      {"fits as asked", {1280, 720}, {1920, 1050}, {8, 40}, {1280, 720}},
      {"a laptop with a panel: the title bar would push the bottom off", {1280, 720}, {1366, 740}, {8, 40},
       {1244, 700}},
      {"too wide for a narrow screen", {2340, 1080}, {1280, 984}, {8, 40}, {1272, 587}},
      {"a frame of nothing, an exact fit", {1024, 768}, {1024, 768}, {0, 0}, {1024, 768}},
      {"never below the smallest window", {1280, 720}, {100, 60}, {8, 40}, {160, 90}},
  };
  for (auto& c : cases) {
    eng::WindowSize got = eng::fitWindow(c.want, c.usable, c.frame);
    EXPECT_EQ(got.width, c.got.width) << c.what;
    EXPECT_EQ(got.height, c.got.height) << c.what;
    // At the smallest size the window may be larger than the screen, so the fit is checked only
    // above it.
    if (got.width > 160) {
      EXPECT_LE(got.height + c.frame.height, c.usable.height) << c.what;
      EXPECT_NEAR(double(got.width) / got.height, double(c.want.width) / c.want.height, 0.01) << c.what;
    }
  }
}

TEST(Display, ACaptureSavesAsAnRgbPngAndReadsBackTheSame) {
  Stage s;
  s.sprite("box", "images/blue_square.svg", {1, 0, 0});
  const eng::Image& img = s.draw();
  std::string file = test::tempPath("display_test.png").string();
  std::string err;
  ASSERT_TRUE(eng::savePng(img, file, err)) << err;
  SDL_Surface* back = IMG_Load(file.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->format->Amask, 0u) << "a screenshot carries no alpha channel";
  // Converted so that the bytes lie in the order red, green, blue, alpha, like those of the
  // captured image.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_NE(rgba, nullptr);
  ASSERT_EQ(rgba->w, img.width);
  ASSERT_EQ(rgba->h, img.height);
  Vec2 px = s.world->camera().worldToScreen({1, 0, 0});
  // The surface's rows are stepped by pitch, which may be more than width times 4; the captured
  // image has no such padding.
  const uint8_t* p = static_cast<uint8_t*>(rgba->pixels) + int(px.y) * rgba->pitch + int(px.x) * 4;
  EXPECT_TRUE(near({p[0], p[1], p[2]}, kBlue, 0));
  // Every pixel, not only the box: the fast filter and level lose nothing.
  size_t differing = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      for (int c = 0; c < 3; ++c)
        differing += static_cast<uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + c] !=
                     img.rgba[(size_t(y) * img.width + x) * 4 + c];
  EXPECT_EQ(differing, 0u);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(back);
  std::filesystem::remove(file);

  // An empty image must be refused, with the reason put in err.
  EXPECT_FALSE(eng::savePng(eng::Image{}, file, err));
  EXPECT_FALSE(err.empty());
}

// Every pixel gets the one colour, fully opaque.
eng::Image solid(int w, int h, Rgb c) {
  eng::Image img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = uint8_t(c.r);
    img.rgba[i + 1] = uint8_t(c.g);
    img.rgba[i + 2] = uint8_t(c.b);
    img.rgba[i + 3] = 255;
  }
  return img;
}

TEST(Display, AStoryboardTilesFramesInRowsWithATimeLabelEach) {
  // Three clearly different colours, so that each tile can be found in the sheet by its colour
  // alone.
  const Rgb colours[] = {{250, 40, 40}, {40, 250, 40}, {40, 40, 250}};
  std::vector<std::pair<double, eng::Image>> frames;
  for (int i = 0; i < 3; ++i) frames.push_back({i * 1.5, solid(320, 180, colours[i])});
  const int tile = 160;
  // Two columns of tiles 160 wide. Frames of 320 by 180 shrink to 160 by 90, and three of them
  // need two rows.
  eng::Image sheet = eng::makeStoryboard(frames, kData, 2, tile);
  // The sheet is larger than two tiles each way because of the gaps, but must have no room for a
  // third.
  ASSERT_GT(sheet.width, 2 * tile);
  ASSERT_LT(sheet.width, 3 * tile);
  ASSERT_GT(sheet.height, 2 * 90);
  ASSERT_LT(sheet.height, 3 * 90);

  int tilesInRow[2] = {0, 0};
  for (const Rgb& c : colours) {
    // The box starts inside out, so the first match sets all four sides. maxX stays -1 when the
    // colour never turns up, which the assertion after the scan catches.
    int minX = sheet.width, minY = sheet.height, maxX = -1, maxY = -1;
    for (int y = 0; y < sheet.height; ++y)
      for (int x = 0; x < sheet.width; ++x)
        if (near(pixel(sheet, x, y), c, 1)) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0) << "a tile of " << c;
    EXPECT_NEAR(maxX - minX + 1, tile, 1) << "tile width for " << c;
    EXPECT_NEAR(maxY - minY + 1, tile * 180 / 320, 1) << "proportions kept for " << c;
    // A tile belongs to the upper row if its top lies in the upper half of the sheet.
    ++tilesInRow[minY < sheet.height / 2 ? 0 : 1];
    // The label: a dark box with light writing in the tile's top-left corner.
    int darkPx = 0, lightPx = 0;
    for (int y = minY; y < minY + 16; ++y)
      for (int x = minX; x < minX + 40; ++x) {
        Rgb p = pixel(sheet, x, y);
        // Each comparison adds 0 or 1. Every tile colour has one channel at 250 and two at 40, so
        // bare tile counts neither as dark nor as light.
        darkPx += p.r < 50 && p.g < 50 && p.b < 50;
        lightPx += p.r > 200 && p.g > 200 && p.b > 200;
      }
    EXPECT_GT(darkPx, 50) << "label box on " << c;
    EXPECT_GT(lightPx, 5) << "label text on " << c;
  }
  EXPECT_EQ(tilesInRow[0], 2);
  EXPECT_EQ(tilesInRow[1], 1);
}

// A picture asked for ahead is the raster a drawing would have made then and there, whether a
// worker made it or the frame that needed it; a drawing waits for its own picture only; a file
// that cannot be read is said when asked for, one that cannot be decoded when first drawn.
TEST(TextureCache, APictureAskedForAheadIsTheOneADrawingMakesAndAFaultIsSaidOnce) {
  std::filesystem::path root = test::tempPath("ahead_root");
  // Clears what an interrupted run may have left.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "images");
  // Wide: a drawing's guess of its proportions from a square size is a bucket off.
  std::ofstream(root / "images/wide.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 16" )"
                                             R"(width="64" height="16"><rect width="64" height="16" fill="#f00"/></svg>)";
  std::filesystem::copy_file(kData + "/images/red_square.svg", root / "images/square.svg");
  std::filesystem::copy_file(kData + "/images/blue_square.svg", root / "images/other.svg");
  // Not an SVG: SDL2_image keeps the half-parsed image of an SVG without a size (16 bytes).
  std::ofstream(root / "images/broken.png") << "nothing like a picture";
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  // While a picture's proportions are unknown, a drawing of it takes in every raster of it asked
  // for, so that the one it chooses does not depend on which were done.
  struct Ask {
    const char* path;
    float w, h;
    size_t waitingAfter;  // after the drawing
  } asks[] = {{"images/wide.svg", 300, 300, 3},
              {"images/square.svg", 100, 100, 1},
              {"images/square.svg", 700, 700, 1},
              {"images/other.svg", 50, 50, 0}};
  // With no workers nothing is made in the background; with three, rasters may finish in any
  // order. The results must match in all three rounds.
  for (int workers : {0, 1, 3}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    eng::Log log;
    // The reference cache is never asked ahead: it makes each raster at the moment of drawing.
    eng::TextureCache plain(renderer, root.string(), {}, nullptr, 0);
    eng::TextureCache ahead(renderer, root.string(), {}, nullptr, workers);
    EXPECT_EQ(ahead.workers(), workers);
    for (const Ask& a : asks) ahead.ahead(a.path, a.w, a.h, log);
    // Counts what was asked for and not yet taken in, so it is 4 whether or not the workers have
    // already finished.
    EXPECT_EQ(ahead.waiting(), 4u);
    EXPECT_EQ(ahead.entries(), 0u) << "nothing is a texture before it is taken in";
    // Four are waiting at first. Drawing the wide picture takes in its one raster and leaves 3;
    // the first square takes in both square sizes and leaves 1; the second square finds its raster
    // already in, so 1 remains; the last picture leaves 0.
    for (const Ask& a : asks) {
      const eng::CachedTexture* want = plain.get(a.path, a.w, a.h, log);
      const eng::CachedTexture* got = ahead.get(a.path, a.w, a.h, log);
      ASSERT_NE(got, nullptr) << a.path;
      EXPECT_EQ(got->width, want->width) << a.path;
      EXPECT_EQ(got->height, want->height) << a.path;
      EXPECT_EQ(ahead.waiting(), a.waitingAfter) << a.path << ": a drawing waits for its own picture only";
    }
    // Equal counts show that asking ahead left no extra rasters in the cache.
    EXPECT_EQ(ahead.entries(), plain.entries());

    ahead.ahead("images/missing.svg", 10, 10, log);
    EXPECT_EQ(log.lines().size(), 1u) << "an unreadable file is said when asked for";
    // This file can be read, so neither asking for it nor finishing the work adds a line; the
    // fault is held until the first get.
    ahead.ahead("images/broken.png", 10, 10, log);
    ahead.finishAhead(log);
    EXPECT_EQ(ahead.waiting(), 0u);
    EXPECT_EQ(log.lines().size(), 1u) << "a picture that cannot be rasterised is said when drawn";
    EXPECT_EQ(ahead.get("images/broken.png", 10, 10, log), nullptr);
    // The second request also gets null, but must not add a third line.
    EXPECT_EQ(ahead.get("images/broken.png", 10, 10, log), nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[1].text.find("images/broken.png could not be loaded"), std::string::npos) << log.lines()[1].text;
  }
  // The caches live inside the loop body, so both are gone before the renderer whose textures they
  // hold.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  std::filesystem::remove_all(root);
}

// A cold frame makes its rasters and leaves writing them to the folder to the workers, but holds
// only a few for that: a large one, or one past the bound, the frame writes itself. Every one
// is in the folder once the cache is gone.
TEST(TextureCache, AColdFrameHoldsFewRastersForTheFolderAndEveryOneIsWritten) {
  std::filesystem::path root = test::tempPath("held_root"), folder = test::tempPath("held_folder");
  std::filesystem::remove_all(root);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(root / "images");
  std::filesystem::copy_file(kData + "/images/red_square.svg", root / "images/square.svg");
  std::ifstream in(root / "images/square.svg", std::ios::binary);
  // The folder's file names are derived from the picture's contents together with the raster's
  // width, so the bytes are needed to look a raster up.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  std::vector<int> widths;
  {
    eng::Log log;
    eng::TextureCache cache(renderer, root.string(), folder.string(), nullptr, 1);
    // 1024 x 1024 is 4 MiB: written by the frame that made it, not held.
    const eng::CachedTexture* big = cache.get("images/square.svg", 1000, 1000, log);
    ASSERT_NE(big, nullptr);
    // Every width made is remembered, so that its file can be looked for after the cache has gone.
    widths.push_back(big->width);
    EXPECT_TRUE(std::filesystem::exists(cache.rasters().fileFor(bytes, big->width)));
    EXPECT_EQ(cache.heldForWriting(), 0u);
    // Then every size up to 512 in the same frame: about 2 MiB in all.
    size_t before = 0;
    bool someHeld = false;
    // There is no endFrame in this loop, so all 32 requests count as one frame.
    for (int px = 16; px <= 512; px += 16) {
      const eng::CachedTexture* t = cache.get("images/square.svg", float(px), float(px), log);
      ASSERT_NE(t, nullptr);
      // Neighbouring sizes can share a raster. Sizes only grow here, so comparing with the last
      // width is enough to keep the list free of repeats.
      if (widths.back() != t->width) widths.push_back(t->width);
      EXPECT_LE(cache.heldForWriting(), eng::TextureCache::kHeldBytes) << px;
      // The worker may write rasters out between two requests, so the held amount can fall at any
      // time; one rise is enough to show that holding happens.
      someHeld = someHeld || cache.heldForWriting() > before;
      before = cache.heldForWriting();
    }
    EXPECT_TRUE(someHeld) << "small rasters are left to the workers";
    EXPECT_TRUE(log.lines().empty());
  }
  // A separate cache object on the same folder finds the files by name, with none of the first
  // one's memory. It is made after the block above, whose end destroyed the first cache and so
  // finished its writing.
  eng::RasterCache next(folder.string(), root.string());
  for (int w : widths) EXPECT_TRUE(std::filesystem::exists(next.fileFor(bytes, w))) << w;
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  std::filesystem::remove_all(root);
  std::filesystem::remove_all(folder);
}

TEST(TextureCache, APictureIsOpaqueOnlyWhenNoPixelOfItLetsWhatIsBeneathShow) {
  std::filesystem::path root = test::tempPath("opaque_root");
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "images");
  auto svg = [&](const char* name, const char* body) {
    std::ofstream(root / "images" / name) << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" )"
                                             R"(width="64" height="64">)"
                                          << body << "</svg>";
  };
  svg("full.svg", R"(<rect width="64" height="64" fill="#f00"/>)");
  svg("margin.svg", R"(<rect x="1" y="0" width="63" height="64" fill="#f00"/>)");
  svg("faint.svg", R"(<rect width="64" height="64" fill="#f00" fill-opacity="0.99"/>)");
  svg("round.svg", R"(<circle cx="32" cy="32" r="32" fill="#f00"/>)");
  // A picture without an alpha channel at all.
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(rgb, nullptr);
  SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 0, 128, 0));
  ASSERT_EQ(SDL_SaveBMP(rgb, (root / "images/plain.bmp").string().c_str()), 0);
  SDL_FreeSurface(rgb);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  struct Case {
    const char* path;
    bool opaque;
  } cases[] = {{"images/full.svg", true},   {"images/margin.svg", false}, {"images/faint.svg", false},
               {"images/round.svg", false}, {"images/plain.bmp", true}};
  eng::Log log;
  {
    // The cache's textures go before their renderer.
    eng::TextureCache cache(renderer, root.string(), {}, nullptr, 0);
    for (const Case& c : cases)
      for (float side : {16.0f, 200.0f}) {
        const eng::CachedTexture* tex = cache.get(c.path, side, side, log);
        ASSERT_NE(tex, nullptr) << c.path;
        EXPECT_EQ(tex->opaque, c.opaque) << c.path << " at " << side;
      }
  }
  EXPECT_TRUE(log.lines().empty());
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  std::filesystem::remove_all(root);
}

// An opaque picture is drawn without blending only where that cannot change a pixel: faded, turned
// or flipped, what is beneath still shows through it or around its corners. The software renderer
// keeps blending unless told, so the guards are tried with unblended copies on.
TEST(Display, AnOpaquePictureFadedTurnedOrFlippedLetsWhatIsBeneathShowAsBefore) {
  eng::DisplayOptions unblended = stageOptions();
  // Asks for unblended copies, which the software renderer would not choose by itself.
  unblended.unblendOpaque = 1;
  struct Case {
    const char* what;
    float alpha, angle;
    bool flip;
    Vec3 probe;  // a point where the red beneath must show through or around the white square
  } cases[] = {
      {"faded", 0.5f, 0, false, {0, 0, 0}},
      {"turned", 1, 45, false, {0.45f, 0.45f, 0}},  // inside its box, outside the turned square
      {"turned and flipped", 1, 30, true, {-0.45f, 0.45f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s(unblended);
    GameObject under = s.sprite("under", "images/red_square.svg", {}, 0);
    // Three units wide, so red lies under the whole white square and around it.
    under.sprite().size = {3, 3};
    GameObject over = s.sprite("over", "images/white_square.svg", {}, 1);
    over.sprite().color.a = c.alpha;
    over.sprite().flipX = c.flip;
    over.setLocalEulerAngles({0, 0, c.angle});
    s.draw();
    Rgb got = s.at(c.probe);
    EXPECT_GE(got.r, 250) << got;
    // White at half alpha over red gives 255, 128, 128, so green must be near 128 in the faded
    // case; in the turned cases the probe is bare red and green is near 0.
    EXPECT_LE(got.g, c.alpha < 1 ? 140 : 5) << got;  // white faded over red, or red itself
    EXPECT_GE(got.g, c.alpha < 1 ? 115 : 0) << got;
    // The centre must be right too: the same mix when faded, plain white when only turned or
    // flipped.
    EXPECT_TRUE(near(s.at({0, 0, 0}), c.alpha < 1 ? Rgb{255, 128, 128} : Rgb{255, 255, 255}, 3)) << s.at({0, 0, 0});
  }
}

TEST(TextureCache, RastersCoverTheNeededSizeWithoutRedoingEveryFrameOfAScaleTween) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  {
    eng::Log log;
    eng::TextureCache cache(renderer, kData);
    // A picture growing from 40 to 400 pixels a pixel a frame, like a scale tween.
    for (int px = 40; px <= 400; ++px) {
      const eng::CachedTexture* t = cache.get("images/red_square.svg", float(px), float(px), log);
      ASSERT_NE(t, nullptr);
      // A raster is at least as wide as the drawing and at most half as wide again. At 40 pixels
      // that allows 40 to 60, so one raster can serve many frames of a tween.
      EXPECT_GE(t->width, px) << "never blurred by stretching up";
      EXPECT_LE(t->width, px * 3 / 2) << "never wastefully big";
      // Each size gets its own frame, as in a real tween.
      cache.endFrame();
    }
    EXPECT_LT(cache.entries(), 12u) << "a raster per size bucket, not per frame";
    // A tall drawing of a square picture needs its height covered too.
    EXPECT_GE(cache.get("images/red_square.svg", 20, 300, log)->height, 300);
    // A request past the largest side is capped, not refused.
    EXPECT_LE(cache.get("images/red_square.svg", 5000, 5000, log)->width, eng::TextureCache::kMaxSide);
    EXPECT_EQ(cache.get("images/nope.svg", 10, 10, log), nullptr);
    EXPECT_EQ(cache.get("images/nope.svg", 10, 10, log), nullptr);
    // Two requests for a missing picture, one line; nothing else in the test may log.
    EXPECT_EQ(log.lines().size(), 1u);
  }
  // The cache's block has ended, so its textures are gone before the renderer.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

// --- Sound -----------------------------------------------------------------------------------

// A second of a quiet tone, so that a voice can be heard to be playing.
// One second of a tone; `claimSeconds` makes the header claim more than that.
void writeWav(const std::filesystem::path& file, int claimSeconds = 1) {
  const int rate = 22050, n = rate;
  // Mono samples of 16 bits: 22050 of them take 44100 bytes and last one second.
  std::vector<int16_t> pcm(n);
  for (int i = 0; i < n; ++i) pcm[i] = static_cast<int16_t>(2000 * std::sin(i * 0.05));
  // Numbers are written in the machine's own byte order, which fits the WAV format on
  // little-endian machines.
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream o(file, std::ios::binary);
  o.write("RIFF", 4);
  // The outer size is always that of the real sound; only the data chunk's own size below is
  // inflated.
  u32(o, 36 + n * 2);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);
  u16(o, 1);
  u32(o, rate);
  u32(o, rate * 2);
  u16(o, 2);
  u16(o, 16);
  o.write("data", 4);
  // With claimSeconds 3 the header promises 132300 bytes while the next line writes 44100.
  u32(o, n * 2 * claimSeconds);
  o.write(reinterpret_cast<const char*>(pcm.data()), n * 2);
}

// Counts only warnings whose text begins with start: searching backwards from position 0 can match
// nowhere else.
int warnings(const eng::Log& log, const std::string& start) {
  int n = 0;
  for (auto& l : log.lines()) n += l.level == eng::LogLevel::Warning && l.text.rfind(start, 0) == 0;
  return n;
}

TEST(Mixer, WithoutAnAudioDeviceItRunsSilentAfterOneWarning) {
  // A driver name SDL does not know makes opening the device fail on any machine.
  setenv("SDL_AUDIODRIVER", "no_such_device", 1);
  eng::Log log;
  std::unique_ptr<eng::AudioBackend> mixer = eng::openMixer(kData, log).value;
  // Unset before the checks, so the bad name does not reach later tests in the same process.
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(mixer, nullptr);
  EXPECT_EQ(warnings(log, "audio device unavailable: "), 1);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Mixer, EveryPlayHasItsOwnVoiceAndStoppingAnOldVoiceSparesItsChannelsNextSound) {
  auto root = test::tempPath("mixer_test");
  std::filesystem::create_directories(root / "sounds");
  writeWav(root / "sounds" / "tone.wav");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::Log log;
  std::unique_ptr<eng::AudioBackend> mixer = eng::openMixer(root.string(), log).value;
  ASSERT_NE(mixer, nullptr) << (log.lines().empty() ? "" : log.lines()[0].text);

  // More than the first allocation of channels, looping so that none ends by itself.
  std::vector<int> voices;
  // Looping keeps all 40 voices alive, so the counts below do not depend on how long the test
  // takes.
  for (int i = 0; i < 40; ++i) voices.push_back(mixer->play("sounds/tone.wav", 0.5f, true));
  for (int v : voices) ASSERT_GE(v, 0);
  EXPECT_EQ(Mix_Playing(-1), 40);

  // From here voices[0] is stale. Voice numbers are distinct from channels, so when the next sound
  // takes the freed channel it gets a new number, and stopping the old one again must leave it
  // playing.
  mixer->stop(voices[0]);
  EXPECT_EQ(Mix_Playing(-1), 39);
  int next = mixer->play("sounds/tone.wav", 1, true);  // takes the freed channel
  EXPECT_NE(next, voices[0]);
  mixer->stop(voices[0]);
  EXPECT_EQ(Mix_Playing(-1), 40) << "a stale voice stops nothing";
  // Passing -1 to these mixer calls asks for a value without changing it. Only channels that are
  // playing count, since idle ones keep a volume too.
  auto playingAt = [](int volume) {
    int n = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) n += Mix_Playing(ch) && Mix_Volume(ch, -1) == volume;
    return n;
  };
  // MIX_MAX_VOLUME is 128, so 39 voices stand at 64; the newest was started at full volume and is
  // not among them.
  EXPECT_EQ(playingAt(MIX_MAX_VOLUME / 2), 39) << "volume 0.5 is half the mixer's";
  mixer->setVolume(next, 0.25f);
  EXPECT_EQ(playingAt(MIX_MAX_VOLUME / 4), 1);
  mixer->setMasterVolume(0.5f);
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 2);

  EXPECT_EQ(mixer->play("sounds/missing.wav", 1, false), -1);
  EXPECT_EQ(mixer->play("sounds/missing.wav", 1, false), -1);
  int errors = 0;
  for (auto& l : log.lines()) errors += l.level == eng::LogLevel::Error;
  EXPECT_EQ(errors, 1) << "one error line per missing clip";
  // The mixer closes before the variable is cleared and the sound files are removed.
  mixer.reset();
  unsetenv("SDL_AUDIODRIVER");
  std::filesystem::remove_all(root);
}

TEST(Mixer, AClipWhoseHeaderClaimsMoreThanTheFileHoldsPlaysForWhatItHoldsWithOneWarning) {
  auto root = test::tempPath("short_wav");
  std::filesystem::create_directories(root / "sounds");
  writeWav(root / "sounds" / "short.wav", 3);
  eng::Log log;
  eng::AudioSystem audio(log);
  audio.setAssetRoot(root.string());
  EXPECT_NEAR(audio.clipLength("sounds/short.wav"), 1.0, 1e-6);
  // Asked twice because a second look at the same clip must not repeat the warning.
  EXPECT_NEAR(audio.clipLength("sounds/short.wav"), 1.0, 1e-6);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Warning);
  // Three claimed seconds are 3 times 44100, or 132300 bytes; the length above is the one second
  // actually present.
  EXPECT_EQ(log.lines()[0].text, "sound clip sounds/short.wav claims 132300 bytes of sound but holds 44100; it plays for "
                                 "what it holds");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<eng::AudioBackend> mixer = eng::openMixer(root.string(), log).value;
  ASSERT_NE(mixer, nullptr);
  EXPECT_GE(mixer->play("sounds/short.wav", 1, false), 0);
  // The mixer shares the log, so loading the clip for playing must not add a second warning
  // either.
  EXPECT_EQ(log.lines().size(), 1u) << log.lines().back().text;
  mixer.reset();
  unsetenv("SDL_AUDIODRIVER");
  std::filesystem::remove_all(root);
}

}  // namespace

// Off-screen sprites are skipped before the renderer turns them; one whose origin is off screen
// but whose turned picture reaches in must still be drawn, and one wholly out must leave no trace.
TEST(Display, ASpriteTurnedInFromOffScreenIsDrawnAndOneWhollyOutIsNot) {
  // Measured once on a stage of its own, because the case table needs it to place the probes.
  float ppu = 0;
  {
    Stage s;
    s.draw();  // the camera learns the screen
    ppu = s.world->camera().pixelsPerUnit();
  }
  // The camera looks at the origin, so the left edge is half of 480 pixels away: about -5.9 units.
  float left = -240 / ppu;  // the screen's left edge in world units
  struct Case {
    const char* what;
    float rotation;
    Vec3 probe;  // along the bar, on screen
    bool drawn;
  } cases[] = {
      {"level: reaches in", 0, {left + 2.5f, 0, 0}, true},
      {"turned 30: its far end reaches in above", 30, {left - 1 + 4.0f * 0.866f, 4.0f * 0.5f, 0}, true},
      {"turned 180: lies wholly off screen", 180, {left + 0.3f, 0, 0}, false},
  };
  // The bar is 6 units long, starts 1 unit left of the screen and turns about that end. Level, it
  // reaches 5 units in. Turned by 30 degrees, the point 4 units along lies 3.46 right of the
  // origin and 2 up. Turned by 180 it points away and never enters the screen.
  for (const Case& c : cases) {
    Stage t;
    GameObject o = t.sprite("bar", "images/blue_square.svg", {left - 1, 0, 0});
    o.sprite().pivot = {0, 0.5f};
    o.sprite().size = {6, 0.4f};
    o.setLocalEulerAngles({0, 0, c.rotation});
    t.draw();
    // Guards the premise: if the origin were on screen, the case would not test skipping at all.
    ASSERT_LT(t.world->camera().worldToScreen({left - 1, 0, 0}).x, 0) << c.what << ": its origin is off screen";
    EXPECT_EQ(near(t.at(c.probe), kBlue), c.drawn) << c.what << " " << t.at(c.probe);
  }
}

namespace {

// A scene of three pictures: one shown from the start, one that waits inactive and one that
// pops in from a zero scale; each later frame brings one of them out.
constexpr const char* kLaterScene = R"({"objects": [
    {"name": "Shown", "position": [-3, 0, 0], "components": {"sprite": {"image": "images/blue_square.svg"}}},
    {"name": "Waiting", "active": false, "components": {"sprite": {"image": "images/red_square.svg"}}},
    {"name": "Popping", "position": [3, 0, 0], "scale": [0, 0, 1],
     "components": {"sprite": {"image": "images/white_square.svg"}}}
  ]})";

struct LaterStage {
  // The same order as in Stage: the display is destroyed first, then the world, then the registry.
  eng::Registry registry;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<eng::Display> display;

  LaterStage(const std::filesystem::path& folder, int workers) {
    world = std::make_unique<eng::World>(registry, eng::WorldConfig{kData, 1});
    eng::DisplayOptions options = stageOptions();
    // An empty path means no raster folder at all; the comparison of cold and warm starts uses
    // that as one of its cases.
    options.rasterCache = folder.string();
    options.rasterWorkers = workers;
    display = eng::Display::open(options, kData, world->log()).value;
    world->scenes().loadSceneJson(kLaterScene);
  }
  // Frame k (from 0): 1 shows the waiting picture, 2 pops the other to its size.
  eng::Image frame(int k) {
    // Both changes are made before the step, so the picture has to appear in this very frame.
    // Frames must be asked for in order from 0, since each change builds on the world left by the
    // one before.
    if (k == 1) world->graph().findAny("Waiting").setActive(true);
    if (k == 2) world->graph().find("Popping").setLocalScale({1, 1, 1});
    world->step(1.0 / 60);
    display->render(*world);
    return display->capture();
  }
};

size_t filesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  // With an error code, a folder that does not exist yet counts as 0 files instead of throwing.
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) n += e.is_regular_file() && e.path().extension() == ".rgba";
  return n;
}

}  // namespace

// The frame of a load rasterises what it shows and nothing more; every other picture the scene
// can show comes after it, one a frame without threads (the browser), and a picture a later
// frame shows is whole in that frame. Without workers the raster folder, written as each raster
// is made, shows when each was made.
TEST(Display, TheFirstFrameMakesWhatItShowsAndTheRestComeOneAFrameAfterIt) {
  std::filesystem::path folder = test::tempPath("later_rasters");
  std::filesystem::remove_all(folder);
  LaterStage s(folder, 0);
  ASSERT_NE(s.display, nullptr);
  ASSERT_TRUE(s.world->loadPending());
  struct Expect {
    size_t files;  // after the frame
    bool blue, red, white;
  } frames[] = {{1, true, false, false}, {2, true, true, false}, {3, true, true, true}, {3, true, true, true}};
  for (int k = 0; k < 4; ++k) {
    eng::Image img = s.frame(k);
    auto shows = [&](Vec3 at, Rgb c) {
      Vec2 px = s.world->camera().worldToScreen(at);
      return near(pixel(img, static_cast<int>(px.x), static_cast<int>(px.y)), c);
    };
    EXPECT_EQ(filesIn(folder), frames[k].files) << "frame " << k;
    EXPECT_EQ(shows({-3, 0, 0}, kBlue), frames[k].blue) << "frame " << k;
    EXPECT_EQ(shows({0, 0, 0}, kRed), frames[k].red) << "frame " << k;
    EXPECT_EQ(shows({3, 0, 0}, Rgb{255, 255, 255}), frames[k].white) << "frame " << k;
  }
  EXPECT_EQ(s.world->log().lines().size(), 0u);
  std::filesystem::remove_all(folder);
}

// What is drawn does not depend on the workers, their timing or the raster folder: every frame's
// pixels are those of a start with every raster already kept.
TEST(Display, EveryFrameIsTheSameWithAnyWorkersAndACacheColdOrWarm) {
  std::filesystem::path folder = test::tempPath("same_rasters");
  std::filesystem::remove_all(folder);
  constexpr int kFrames = 5;
  std::vector<eng::Image> warm;
  {
    LaterStage fill(folder, 1);  // fills the folder for the warm start
    // The block's end destroys the display, which lets its workers finish writing, so the next
    // start finds a full folder.
    for (int k = 0; k < kFrames; ++k) fill.frame(k);
  }
  {
    LaterStage s(folder, 1);
    // These frames are the reference for every case below.
    for (int k = 0; k < kFrames; ++k) warm.push_back(s.frame(k));
  }
  enum Folder { Cold, Warm, None };
  struct Case {
    const char* what;
    Folder folder;
    int workers;
  } cases[] = {{"cold, no workers", Cold, 0}, {"cold, one worker", Cold, 1}, {"cold, three workers", Cold, 3},
               {"warm, three workers", Warm, 3}, {"no folder, two workers", None, 2}};
  for (const Case& c : cases) {
    std::filesystem::path own = test::tempPath("same_rasters_cold");
    // Emptied for every case, so that no cold start finds rasters left by the one before.
    std::filesystem::remove_all(own);
    {
      // The folder decides the start: an empty one is cold, the filled one is warm, and an empty
      // path turns keeping off.
      LaterStage s(c.folder == Cold ? own : c.folder == Warm ? folder : std::filesystem::path(), c.workers);
      for (int k = 0; k < kFrames; ++k) {
        eng::Image img = s.frame(k);
        ASSERT_EQ(img.rgba.size(), warm[k].rgba.size()) << c.what;
        // Compared byte for byte with no tolerance, since even a raster of a neighbouring size
        // would scale to slightly different pixels.
        EXPECT_TRUE(img.rgba == warm[k].rgba) << c.what << ": frame " << k << " differs from the warm start's";
      }
    }  // its workers may still be writing rasters into the folder until it goes
    std::filesystem::remove_all(own);
  }
  std::filesystem::remove_all(folder);
}

namespace {

// One overlay that fills a rectangle, rounded or not, over the screen or a part of it.
struct FillOverlay : eng::Overlay {
  eng::ScreenRect rect;
  Color color;
  float corner = 0;
  bool covers = false;
  // The fill has no state that changes with time or input.
  void frameStart(double, const eng::Pointer&, int, int) override {}
  void draw(eng::Canvas& c) const override { c.fill(rect, color, corner); }
  // Tells the display whether the world beneath can be left out; each case sets it to agree with
  // its rectangle and alpha.
  bool coversScreen() const override { return covers; }
};

}  // namespace

TEST(Display, AnOverlayOverTheWholeScreenHidesTheWorldAndOneOverAPartLetsItShow) {
  struct Case {
    const char* what;
    eng::ScreenRect rect;
    float alpha;
    bool covers;
    bool worldShows;  // beside the fill
  } cases[] = {
      {"opaque over the whole screen", {0, 0, 480, 270}, 1, true, false},
      {"over a part", {0, 0, 100, 100}, 1, false, true},
  };
  for (const Case& c : cases) {
    Stage s;
    GameObject box = s.sprite("box", "images/red_square.svg");
    // Scaled up to fill the screen, so any pixel the overlay leaves free must show red.
    box.setLocalScale({20, 20, 1});
    FillOverlay o;
    o.rect = c.rect;
    o.color = {0, 0, 1, c.alpha};
    o.covers = c.covers;
    s.world->overlays().add(o);
    s.draw();
    EXPECT_TRUE(near(pixel(s.frame, 50, 50), kBlue)) << c.what << ": " << pixel(s.frame, 50, 50);
    // Outside the 100 by 100 part but inside the whole-screen fill, so this pixel tells the two
    // cases apart.
    Rgb beside = pixel(s.frame, 300, 200);
    EXPECT_TRUE(near(beside, c.worldShows ? kRed : kBlue)) << c.what << ": " << beside;
    // The overlay is a local declared after the stage and so destroyed before it; it is taken off
    // the world's list while it still exists.
    s.world->overlays().remove(o);
  }
}

TEST(Display, ARoundedFillIsEvenAcrossItsPartsAndLeavesItsCornersOut) {
  Stage s;
  GameObject box = s.sprite("box", "images/white_square.svg");
  box.setLocalScale({20, 20, 1});
  FillOverlay o;
  // Fractions on purpose: the fill has to settle on whole pixels, 100 to 300 across and 61 to 181
  // down, and its parts must agree on them.
  o.rect = {100.3f, 60.6f, 200.2f, 120.5f};
  o.corner = 30;
  // Black at half alpha over white gives 128. Where two parts overlapped the pixel would be about
  // 64, and in a gap between them it would stay 255, so either fault shows.
  o.color = {0, 0, 0, 0.5f};
  s.world->overlays().add(o);
  s.draw();
  Rgb inside = pixel(s.frame, 200, 120);
  ASSERT_TRUE(near(inside, {128, 128, 128}, 3)) << inside;
  // Every pixel of the rows and columns where the parts meet is blended once, as the middle is.
  int x0 = 100, y0 = 61, x1 = 300, y1 = 181, r = 30;
  // Follows the rows on both sides of each line where the rounded bands meet the middle, here 90,
  // 91, 150 and 151, over the full width.
  for (int x = x0; x < x1; ++x)
    for (int y : {y0 + r - 1, y0 + r, y1 - r - 1, y1 - r})
      EXPECT_TRUE(near(pixel(s.frame, x, y), inside, 0)) << x << "," << y << ": " << pixel(s.frame, x, y);
  // The same for the columns, starting a few pixels in from the top and bottom edges.
  for (int y = y0 + 4; y < y1 - 4; ++y)
    for (int x : {x0 + r - 1, x0 + r, x1 - r - 1, x1 - r})
      EXPECT_TRUE(near(pixel(s.frame, x, y), inside, 0)) << x << "," << y << ": " << pixel(s.frame, x, y);
  // The corners are round: the corner pixel itself is not covered, one a little inside the arc is.
  for (auto [x, y] : {std::pair{x0, y0}, {x1 - 1, y0}, {x0, y1 - 1}, {x1 - 1, y1 - 1}})
    EXPECT_TRUE(near(pixel(s.frame, x, y), {255, 255, 255}, 0)) << x << "," << y;
  // Twelve pixels in both ways leaves 18 to the arc's centre on each axis, about 25.5 in all and
  // inside the radius of 30. The corner pixel is about 42 away and so outside.
  for (auto [x, y] : {std::pair{x0 + 12, y0 + 12}, {x1 - 13, y0 + 12}, {x0 + 12, y1 - 13}, {x1 - 13, y1 - 13}})
    EXPECT_TRUE(near(pixel(s.frame, x, y), inside, 0)) << x << "," << y << ": " << pixel(s.frame, x, y);
  // Removed while both the overlay and the stage still exist.
  s.world->overlays().remove(o);
}

// While a scene plays, the pictures of the scenes its buttons lead to (the build list's "next")
// are made ahead, so the frame that loads one of them makes nothing itself. Without workers (as
// in the browser) and with a folder written as each raster is made, the folder shows when: from
// the final screen to the title, the load's frame adds no raster. The story is not among the
// title's next scenes from the bath, so that load still makes its pictures.
TEST(Display, TheFrameThatLoadsANextSceneFindsItsPicturesMade) {
  struct Case {
    const char* from;
    int to;
    bool listed;
  } cases[] = {{"final", 0, true}, {"bath", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("from ") + c.from);
    std::filesystem::path folder = test::tempPath("next_rasters");
    std::filesystem::remove_all(folder);
    test::HeadlessWorld hw;
    eng::DisplayOptions options = stageOptions();
    options.rasterCache = folder.string();
    options.rasterWorkers = 0;
    auto display = eng::Display::open(options, test::assetRoot(), hw.log()).value;
    ASSERT_NE(display, nullptr);
    hw.loadScene(c.from);
    for (int k = 0; k < 300; ++k) {  // 5 s of the scene, a picture made each frame
      hw.step();
      display->render(hw.world());
    }
    size_t before = filesIn(folder);
    hw.world().scenes().loadScene(c.to);
    hw.step();
    ASSERT_FALSE(hw.world().drawable()) << "the frame ended with the load";
    display->prepare(hw.world());
    if (c.listed) EXPECT_EQ(filesIn(folder), before) << "the load's frame rasterised";
    else EXPECT_GT(filesIn(folder), before + 3);
    std::filesystem::remove_all(folder);
  }
}

// The page's first frame: its pictures are asked for first, the hidden ones not, made a few a
// call within the budget (one at least), and the frame then draws them without making any.
TEST(Display, TheFirstFramesPicturesAreMadeInStepsBeforeItAndNoneHidden) {
  eng::DisplayOptions options = stageOptions();
  options.rasterWorkers = 0;  // as in the browser
  Stage s(options);
  s.sprite("left", "images/red_square.svg", {-2, 0, 0});
  s.sprite("right", "images/blue_square.svg", {2, 0, 0});
  s.sprite("faded", "images/white_square.svg", {0, 1, 0}).sprite().color.a = 0;
  s.sprite("away", "images/red_left_blue_right.svg", {40, 0, 0});
  uint64_t made = eng::RasterCache::madeInProcess();
  size_t asked = 0;
  EXPECT_EQ(s.display->firstPictures(*s.world, 0, asked), 2u);
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(eng::RasterCache::madeInProcess(), made) << "asking makes nothing";
  EXPECT_EQ(s.display->firstPictures(*s.world, 0, asked), 1u) << "a budget of 0 still makes one";
  EXPECT_EQ(s.display->firstPictures(*s.world, 1e6, asked), 0u);
  EXPECT_EQ(eng::RasterCache::madeInProcess(), made + 2);
  s.draw();
  EXPECT_EQ(eng::RasterCache::madeInProcess(), made + 2) << "the first frame made a picture again";
  EXPECT_TRUE(near(s.at({-2, 0, 0}), kRed)) << s.at({-2, 0, 0});
  EXPECT_TRUE(near(s.at({2, 0, 0}), kBlue)) << s.at({2, 0, 0});
  EXPECT_TRUE(s.world->log().lines().empty());
}
