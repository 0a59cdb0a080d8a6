#!/usr/bin/env python3
"""Writes the tractor's other coats of paint: each whole repair paints it in the next colour of a
small set, and every screen that shows the tractor (the title, the story, the workshop and the
final screen) takes that coat's art. Each coat is the drawn red tractor with its red paint turned
to the coat's hue, keeping every shade's lightness, so the outlines, wheels, lamps and glass are
the same pictures; the workshop's dusty look is made from each coat's clean art as for the red.
    python3 tools/make_tractor_coats.py     # assets/images/tractor_{body,clean,dusty}_<coat>.svg"""
import colorsys
import os
import re

import make_workshop_frames as frames

# The coats after the drawn red one, in the order repairs paint them; the game keeps the same list.
COATS = [("blue", 0.585), ("green", 0.36), ("purple", 0.78)]
SOURCES = ["tractor_body.svg", "tractor_clean.svg"]
COLOUR = re.compile(r"#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b")


def is_paint(h, l, s):
    # The red paint and its shades; the pink lamp and the orange and yellow lights are not.
    return (h < 0.03 or h > 0.97) and s > 0.55 and 0.2 < l < 0.75


def repaint(text, hue):
    def turn(m):
        c = m.group(1)
        if len(c) == 3:
            c = "".join(ch * 2 for ch in c)
        r, g, b = (int(c[i:i + 2], 16) / 255 for i in (0, 2, 4))
        h, l, s = colorsys.rgb_to_hls(r, g, b)
        if not is_paint(h, l, s):
            return m.group(0)
        r, g, b = colorsys.hls_to_rgb(hue, l, s * 0.9)
        return "#%02x%02x%02x" % tuple(round(v * 255) for v in (r, g, b))
    return COLOUR.sub(turn, text)


def main():
    for coat, hue in COATS:
        for name in SOURCES:
            out = name.replace(".svg", "_%s.svg" % coat)
            frames.write(out, repaint(frames.read(name), hue))
        frames.dusty_tractor("tractor_clean_%s.svg" % coat, "tractor_dusty_%s.svg" % coat)
    print("wrote %d coats of the tractor" % len(COATS))


if __name__ == "__main__":
    main()
