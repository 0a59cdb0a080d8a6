/*
 * Fills the registry by two routes. Types listed in game/behaviours.inc are added through a macro
 * that needs only the type, while the two ad behaviours get factories of their own, because their
 * constructors take the networks.
 */
#include "game/registry.h"

#include "game/demo/Demo.h"
#include "game/screens/ComeToRest.h"
#include "game/screens/Final_Scene.h"
#include "game/screens/Main_menu.h"
#include "game/screens/Parents_Corner.h"
#include "game/screens/StickerFlight.h"
#include "game/screens/Sticker_board.h"
#include "game/screens/Story_scene.h"
#include "game/state/BgSoundController.h"
#include "game/workshop/CollisionScript.h"
#include "game/workshop/Drag.h"
#include "game/workshop/EdgeCover.h"
#include "game/workshop/WorkshopHint.h"
#include "game/workshop/Repair_Scene.h"
// --- attention effects (begin)
#include "game/screens/TweenEffects.h"
#include "game/screens/BlinkEffect.h"
#include "game/screens/SlideEffect.h"
#include "game/screens/ToAndFro.h"
#include "game/screens/TouchEffect.h"
// --- attention effects (end)
// --- alpha-reveal tools (begin)
#include "game/tools/DragAlphaDEC.h"
#include "game/tools/DragAlphaDECMulti.h"
#include "game/tools/DragAlphaIN.h"
#include "game/tools/DragAlphaINCMulti.h"
#include "game/screens/Bath_Scene.h"
// --- alpha-reveal tools (end)
// --- ambient effects (begin)
#include "game/effects/BarrelLid.h"
#include "game/effects/BillboardMoon.h"
#include "game/effects/CloudEffect.h"
#include "game/effects/CloudMovement.h"
#include "game/effects/DropletImpactAudio.h"
#include "game/effects/FadeInAudio.h"
#include "game/effects/FieldAnimation.h"
#include "game/effects/Fire.h"
#include "game/effects/FireAudio.h"
#include "game/effects/MoonRotation.h"
#include "game/effects/ReticleMovement.h"
#include "game/effects/Sprinkler.h"
#include "game/effects/SprinklerAudio.h"
#include "game/screens/Garden_Scene.h"
// --- ambient effects (end)
// --- ads (begin)
#include "game/ads/AdController.h"
#include "game/ads/Ads_scene.h"
#include "game/ads/NativeAdPanel.h"
// --- ads (end)

namespace game {

void registerBehaviours(eng::Registry& registry, adnet::Networks& networks) {
// The list is expanded in place, one add call per WRENCHY_BEHAVIOUR entry, so a type named there
// must have its header included above. The macro has to be defined before the include that uses
// it.
#define WRENCHY_BEHAVIOUR(T) registry.add<T>();
#include "game/behaviours.inc"
#undef WRENCHY_BEHAVIOUR
  // The lambda captures networks by reference and runs whenever the registry makes an instance,
  // not here, so the object must still exist at that later time.
  registry.add(AdController::staticType(), [&networks] { return std::make_unique<AdController>(networks); });
  // NativeAdPanel can also be default-constructed, which leaves its networks pointer null; this
  // factory passes the address of the shared networks instead.
  registry.add(NativeAdPanel::staticType(), [&networks] { return std::make_unique<NativeAdPanel>(networks); });
}

}  // namespace game
