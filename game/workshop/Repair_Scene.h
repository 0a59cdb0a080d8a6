#pragma once
#include "engine/world/behaviour.h"

// The workshop: four repair tasks, each unlocked by the one before (wash, weld, pump, oil), then
// the Next button. All progress lives in the scene's objects and the sequences under way.
class Repair_Scene : public eng::Behaviour {
 public:
  void started() override;

  // Called by the weld trigger and the tools; each call starts its own run of the sequence.
  void wait();
  void showtyres();
  void Baar();

  // The behaviour on the object "Repair_Scene"; a missing one is the engine's null reference.
  static Repair_Scene& on(eng::World& world);
  // A finished task's sticker, popping up over the tractor the first time.
  void earn(const char* sticker);

 private:
  void WashbuttonBtnAction();
  void WeldingbuttonBtnAction();
  void AirpumpButtonBtnAction();
  void EngineOilbuttonBtnAction();
  void Next_buttonBtnAction();
  void Back_buttonBtnAction();

  eng::Task delay();
  eng::Task MOve();
  eng::Task Loading();
  eng::Task movement();

  ENG_REFLECT(Repair_Scene, ENG_HANDLER(WashbuttonBtnAction), ENG_HANDLER(WeldingbuttonBtnAction),
              ENG_HANDLER(AirpumpButtonBtnAction), ENG_HANDLER(EngineOilbuttonBtnAction),
              ENG_HANDLER(Next_buttonBtnAction), ENG_HANDLER(Back_buttonBtnAction), ENG_HANDLER(wait),
              ENG_HANDLER(showtyres), ENG_HANDLER(Baar))
};
