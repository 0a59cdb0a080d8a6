#pragma once
// Written by tools/workshop_layout.py, which the scene's and the garage's generators read too:
// where the repair puts each tool away. Change the table there and run it.
#include "engine/core/math.h"

namespace workshop {

inline constexpr eng::Vec3 kTowelPutAway{6.312092f, 1.162897f, 0};  // "Towel"
inline constexpr eng::Vec3 kTorchPutAway{7.307366f, -2.655854f, 0};  // "WeldingInstrument"
inline constexpr eng::Vec3 kPumpPutAway{-5.903273f, -1.410693f, 0};  // "Pump"
inline constexpr eng::Vec3 kBottlePutAway{-5.641969f, -0.9450169f, 0};  // "bottle"
inline constexpr eng::Vec3 kPouredBottlePutAway{-5.823027f, 1.125838f, 0};  // "Oilbottle"

}  // namespace workshop
