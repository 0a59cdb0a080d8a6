#!/usr/bin/env python3
"""Writes the final screen's balloons, one picture a colour, each with its string: they float over
the scenery as pictures of their own, so a touch pops one. BALLOONS says where each hangs on the
final screen's background (`bg_final.svg`, 200 pixels a unit, its middle at 960, 540), which
`make_scenes.py` reads to put them on every tile of it.

    python3 tools/make_balloons.py            # writes assets/images/balloon_*.svg
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "images")

INK = "#2b2118"
SCALE = 0.8  # as drawn on the background
BODY = "M0 -50 C34 -50 46 -20 46 4 C46 34 20 52 0 52 C-20 52 -46 34 -46 4 C-46 -20 -34 -50 0 -50 Z"
# The picture's box in the balloon's own units: the body's outline to the string's end.
BOX = (-52, -56, 104, 208)

# Colour name, fill, and where the balloon's knot-centred origin sits on the background.
BALLOONS = (
    ("red", "#e53935", 640, 250),
    ("blue", "#2f8fe8", 700, 300),
    ("green", "#3fc44a", 1320, 260),
    ("yellow", "#ffd21f", 1860, 320),
    ("purple", "#8a5ae0", 120, 330),
)


def size():
    """World units of one balloon's picture."""
    return [round(BOX[2] * SCALE / 200, 4), round(BOX[3] * SCALE / 200, 4)]


def local_position(x, y):
    """Where a balloon's picture is centred on a background tile, in the tile's units."""
    cy = y + SCALE * (BOX[1] + BOX[3] / 2)
    return [round((x - 960) / 200, 4), round((540 - cy) / 200, 4), 0]


def svg(fill):
    x, y, w, h = BOX
    return "\n".join([
        f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{x} {y} {w} {h}" width="{w}" height="{h}">',
        f'<path d="M0 52 Q-10 80 6 104 Q16 124 2 150" fill="none" stroke="{INK}" stroke-width="3" '
        'stroke-linejoin="round" stroke-linecap="round"/>',
        f'<path d="{BODY}" fill="{INK}" stroke="{INK}" stroke-width="10" stroke-linejoin="round" stroke-linecap="round"/>',
        f'<path d="{BODY}" fill="{fill}"/>',
        f'<path d="M-6 52 L6 52 L10 62 L-10 62 Z" fill="{fill}" stroke="{INK}" stroke-width="4" '
        'stroke-linejoin="round" stroke-linecap="round"/>',
        '<ellipse cx="-18" cy="-18" rx="9" ry="16" fill="#ffffff" opacity="0.55" transform="rotate(25 -18 -18)"/>',
        '</svg>',
        ""])


if __name__ == "__main__":
    for name, fill, _, _ in BALLOONS:
        path = os.path.join(OUT, f"balloon_{name}.svg")
        with open(path, "w") as f:
            f.write(svg(fill))
        print("wrote", os.path.relpath(path, os.path.join(HERE, "..")))
