/*
 * Slides in the title and the tractor, and sends each button to its scene or, for More, to the
 * store page. The store's host comes from the environment, with a default, and is checked before
 * the page is opened.
 */
#include "game/screens/Main_menu.h"

#include <cstdlib>

#include "engine/platform/url.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"
#include "game/state/TractorCoat.h"

using eng::tween::Args;
using eng::tween::Ease;

void Main_menu::started() {
  coat::paint(world());
  eng::tween::moveTo(find("Title"), Args().x(0.1632185f).y(1.424289f).time(1).ease(Ease::easeOutBounce));
  // Arrival after eight seconds calls Stop by name, so that method must stay listed as a handler
  // under the same name.
  eng::tween::moveTo(find("Tracter"), Args().x(-0.7102694f).y(-1.416126f).time(8).onComplete("Stop").onCompleteTarget(gameObject()));
}

void Main_menu::Stop() {
  log("stop");
  eng::tween::stop(find("Fronttyre"));
  eng::tween::stop(find("Backtyre"));
}

void Main_menu::Play_ButtonBtnAction() { loadScene(1); }

void Main_menu::Bath_ButtonBtnAction() { loadScene("bath"); }

void Main_menu::Garden_ButtonBtnAction() { loadScene("garden"); }

void Main_menu::Parents_ButtonBtnAction() { loadScene("parents"); }

void Main_menu::Stickers_ButtonBtnAction() { loadScene("stickers"); }

std::string Main_menu::storeHost() {
  const char* host = std::getenv("WRENCHY_STORE_HOST");
  // A variable that is set but empty counts as unset.
  return host && *host ? host : "play.google.com";
}

// The host is not checked here, so a caller that opens this address checks storeHost first.
std::string Main_menu::storeUrl() { return "https://" + storeHost() + "/store/apps/developer?id=Tolvaney"; }

void Main_menu::More_ButtonBtnAction() {
  // The setting is pasted into the address: only a plain host may go there.
  std::string host = storeHost();
  if (!eng::isHostName(host)) {
    world().log().error("WRENCHY_STORE_HOST \"" + host + "\" is not a host name; the store page is not opened");
    return;
  }
  eng::openUrl(world(), storeUrl());
}
