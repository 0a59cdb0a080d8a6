#pragma once
// The page's read-only hook (window.wrenchy) in the browser build: it reports on one world
// (scene, time, world-to-screen, where to tap) and changes nothing. The desktop has no page.
namespace eng {

class World;

namespace page_hooks {

// The world the hook reports on, or none.
void exposeWorld(World* world);

}  // namespace page_hooks
}  // namespace eng
