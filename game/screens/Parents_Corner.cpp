/*
 * Shows the stored settings and changes them from the buttons. Each handler that changes something
 * writes to the preferences and then calls show, which reads them afresh, so the panel keeps no
 * state of its own that could drift.
 */
#include "game/screens/Parents_Corner.h"

#include "engine/world/preferences.h"
#include "engine/world/world.h"

namespace {
constexpr const char* kOn = "images/switch_on.svg";
constexpr const char* kOff = "images/switch_off.svg";
}  // namespace

const char* Parents_Corner::version() { return WRENCHY_VERSION; }

void Parents_Corner::started() {
  find("Version").uiText().text = std::string("Version ") + version();
  show();
}

// Each switch as the settings stand, with its word beside it.
void Parents_Corner::show() {
  const eng::Choices& c = world().preferences().choices();
  find("Music_Switch").sprite().image = c.music ? kOn : kOff;
  find("Music_State").uiText().text = c.music ? "On" : "Off";
  find("Sounds_Switch").sprite().image = c.sounds ? kOn : kOff;
  find("Sounds_State").uiText().text = c.sounds ? "On" : "Off";
  // Three stickers read "3 earned", while a count of zero reads "None yet".
  size_t earned = world().preferences().keepsakes().stickers.size();
  find("Stickers_State").uiText().text = earned ? std::to_string(earned) + " earned" : "None yet";
}

void Parents_Corner::Music_SwitchBtnAction() {
  eng::Preferences& p = world().preferences();
  // The new value is the opposite of the stored one, not of the picture on the switch, so show
  // must follow to bring the two together.
  p.setMusic(!p.choices().music);
  show();
}

void Parents_Corner::Sounds_SwitchBtnAction() {
  eng::Preferences& p = world().preferences();
  p.setSounds(!p.choices().sounds);
  show();
}

void Parents_Corner::Stickers_ClearBtnAction() {
  world().preferences().clearStickers();
  show();
}

void Parents_Corner::Back_buttonBtnAction() { loadScene(0); }
