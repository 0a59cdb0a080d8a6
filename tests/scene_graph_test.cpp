// The scene graph's reads mark nothing and its edits stamp their slot: the 2D physics trusts the
// stamps to leave unmoved static colliders alone, so a read that stamped would cost it work and an
// edit that did not would leave a body behind its object.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/headless_world.h"

TEST(SceneGraph, ReadsMarkNothingAndEveryEditStampsItsSlot) {
  test::HeadlessWorld hw;
  eng::SceneGraph& g = hw.world().graph();
  eng::GameObject parent = g.createObject("Parent");
  eng::GameObject child = g.createObject("Child", parent);
  struct Case {
    const char* verb;
    std::function<void()> act;
    bool stamps;
  };
  const Case cases[] = {
      {"transform", [&] { (void)g.transform(child.id()).position; }, false},
      {"transformAt", [&] { (void)g.transformAt(child.id().index).scale; }, false},
      {"worldMatrix", [&] { (void)g.worldMatrix(child.id()); }, false},
      {"activeInHierarchy", [&] { (void)g.activeInHierarchy(child.id()); }, false},
      {"localPosition", [&] { (void)child.localPosition(); }, false},
      {"editTransform", [&] { g.editTransform(child.id()).position.x = 1; }, true},
      {"editTransformAt", [&] { g.editTransformAt(child.id().index).scale.y = 2; }, true},
      {"setWorldPosition", [&] { g.setWorldPosition(child.id(), {3, 0, 0}); }, true},
      {"setWorldEuler", [&] { g.setWorldEuler(child.id(), {0, 0, 30}); }, true},
      {"setActive", [&] { g.setActive(child.id(), true); }, true},
      {"setLocalScale", [&] { child.setLocalScale({1, 1, 1}); }, true},
  };
  for (const Case& c : cases) {
    uint32_t round = g.writeRounds().next();
    c.act();
    EXPECT_EQ(g.writeRounds().writtenSince(child.id().index, round), c.stamps) << c.verb;
    EXPECT_FALSE(g.writeRounds().writtenSince(parent.id().index, round)) << c.verb << " stamped another slot";
  }
  EXPECT_THROW(g.editTransform(eng::SlotId{}), eng::NullReference);
  EXPECT_THROW((void)g.transform(g.find("Nobody").id()), eng::NullReference);
}
