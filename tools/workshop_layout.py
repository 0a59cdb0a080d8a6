#!/usr/bin/env python3
"""The workshop's tools as the scene, the garage's art and the game's code all place them: each
tool's drawn size and where the repair puts it away once its task is done. The scene generator
and the garage's generator import this table; the game reads the places from
game/workshop/put_away.h, which this writes. Run it after changing a place or a size; the header
is committed, and tools/check_generated.sh checks it is what this writes."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = os.path.join(HERE, "..", "game", "workshop", "put_away.h")

# The tools' sprites, world units.
TOOL_SIZES = {"Towel": (0.88, 0.7), "WeldingInstrument": (1.18, 0.59), "bottle": (0.7, 1.17), "Pump": (0.8, 1.2),
              "Oilbottle": (1.08, 0.864)}

# Where each tool's object goes when its task is done (world x, y), in the order of the tasks: the
# towel to its rail, the torch into the toolbox, the pump onto its mat, the bottle onto its crate
# and the emptied, tilted bottle ("Oilbottle") onto the pegs of the tool board to drain.
PUT_AWAY = {
    "Towel": (6.312092, 1.162897),
    "WeldingInstrument": (7.307366, -2.655854),
    "Pump": (-5.903273, -1.410693),
    "bottle": (-5.641969, -0.9450169),
    "Oilbottle": (-5.823027, 1.125838),
}
NAMES = {"Towel": "kTowelPutAway", "WeldingInstrument": "kTorchPutAway", "Pump": "kPumpPutAway",
         "bottle": "kBottlePutAway", "Oilbottle": "kPouredBottlePutAway"}


def header():
    lines = ["#pragma once",
             "// Written by tools/workshop_layout.py, which the scene's and the garage's generators read too:",
             "// where the repair puts each tool away. Change the table there and run it.",
             '#include "engine/core/math.h"',
             "",
             "namespace workshop {",
             ""]
    for tool, (x, y) in PUT_AWAY.items():
        lines.append("inline constexpr eng::Vec3 %s{%sf, %sf, 0};  // \"%s\"" % (NAMES[tool], repr(x), repr(y), tool))
    lines += ["", "}  // namespace workshop", ""]
    return "\n".join(lines)


def main():
    os.makedirs(os.path.dirname(HEADER), exist_ok=True)
    with open(HEADER, "w") as f:
        f.write(header())


if __name__ == "__main__":
    main()
