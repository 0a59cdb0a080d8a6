// A component added the way engine/scene/component_schema.h says (its struct, its table and its
// line in a list of components) is read and checked by the scene reader with nothing else
// written: an unknown field or a bad value in it is refused with the file and the pointer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/world/registry.h"
#include "engine/world/scene_reader.h"
#include "tests/support/headless_world.h"

// In a namespace of its own, so that a shipped component of the same name stays apart.
namespace kite {

struct Wind {
  float strength = 1;
  eng::Vec2 direction{1, 0};
  bool gusty = false;
  std::string sound;
};

}  // namespace kite

namespace eng {

ENG_COMPONENT_SCHEMA(kite::Wind, "wind", "wind", Fields)
inline constexpr FieldSchema<kite::Wind> ComponentSchema<kite::Wind>::fields[] = {
    {"strength", &kite::Wind::strength, "how hard it blows", {0, 50}},
    {"direction", &kite::Wind::direction, "where it blows to", {-1, 1}},
    {"gusty", &kite::Wind::gusty, "comes and goes"},
    {"sound", &kite::Wind::sound, "what it sounds like", {}, kNoneOrAsset},
};

}  // namespace eng

namespace {

// The shipped sprite, and the new component after it.
#define KITE_COMPONENTS(X) \
  X(eng::Sprite, sprite)   \
  X(kite::Wind, wind)

template <template <class...> class Holder>
struct KiteComponents {
  ENG_COMPONENT_SET_BODY(KITE_COMPONENTS)
};
using KiteDesc = KiteComponents<std::optional>;

// Reads `components` as the scene file reads an object's, at /objects/0/components.
KiteDesc read(const std::string& components) {
  const std::string file = "scenes/kite.json", root = test::assetRoot();
  eng::Registry registry;
  eng::scene_reader::Ctx c{file, registry, root};
  nlohmann::json j = nlohmann::json::parse(components);
  KiteDesc desc;
  eng::scene_reader::readComponents(c, c.reader(j, "/objects/0/components"), "/objects/0/components", desc);
  return desc;
}

std::string errorOf(const std::string& components) {
  try {
    read(components);
  } catch (const eng::SceneError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(ComponentTable, ANewComponentIsReadOffItsTable) {
  KiteDesc d = read(R"({"wind": {"strength": 3, "direction": [0, -1], "sound": ""},
                        "sprite": {"image": "images/puff.svg"}})");
  ASSERT_TRUE(d.wind);
  EXPECT_EQ(d.wind->strength, 3);
  EXPECT_EQ(d.wind->direction, (eng::Vec2{0, -1}));
  EXPECT_FALSE(d.wind->gusty);  // its default
  ASSERT_TRUE(d.sprite);
  EXPECT_EQ(d.sprite->image, "images/puff.svg");
  EXPECT_FALSE(read(R"({"sprite": {"image": "images/puff.svg"}})").wind);
}

TEST(ComponentTable, AnUnknownFieldOrABadValueInANewComponentIsRefusedWithFileAndPointer) {
  struct Case {
    const char* components;
    const char* error;
  };
  const Case cases[] = {
      {R"({"wind": {"strength": 2, "nonsense": 1}})", "scenes/kite.json: /objects/0/components/wind/nonsense: unknown field"},
      {R"({"wind": {"strength": "gale"}})", "scenes/kite.json: /objects/0/components/wind/strength: expected a number"},
      {R"({"wind": {"strength": 51}})", "scenes/kite.json: /objects/0/components/wind/strength: expected a number from 0 to 50"},
      {R"({"wind": {"direction": [0, 2]}})", "scenes/kite.json: /objects/0/components/wind/direction/1: expected a number from -1 to 1"},
      {R"({"wind": {"gusty": 1}})", "scenes/kite.json: /objects/0/components/wind/gusty: expected true or false"},
      {R"({"wind": {"sound": "sounds/none.wav"}})", "scenes/kite.json: /objects/0/components/wind/sound: "},
      {R"({"wind": {}, "gust": {}})", "scenes/kite.json: /objects/0/components/gust: unknown field"},
      // A component this set does not list is unknown here, shipped or not.
      {R"({"light": {}})", "scenes/kite.json: /objects/0/components/light: unknown field"},
  };
  for (const Case& c : cases) {
    std::string error = errorOf(c.components);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.components << "\n  gave: " << error;
  }
}
