#!/usr/bin/env python3
"""Writes the workshop's garage (assets/images/workshop_bg.svg) from the drawn room
(tools/art/workshop_room.svg): the room widened on both sides into one continuous wall and floor,
wide enough for the widest view (15.4 units at 21:9), the garage door moved right to make room
for a tool corner, and the places where the repair puts the tools away: a tool board with a drain
rack and a can for the tilted oil bottle, a crate for the bottle, a mat for the pump, a rail for
the towel and the back of the toolbox the torch goes into (its front is the scene's
"ToolboxFront"). It also draws the covers that stand in front of those places on the shapes whose
edge would cut them (cupboard.svg, tool_chest.svg), and takes the room's blue barrel out into a
picture of its own (oil_drum.svg), which the scene draws where it stood so that a touch rings it.
Run it after changing the room or a place; the output is committed, and tools/make_scenes.py reads
CORNERS and BARREL from here."""
import os
import random

import merge_svg_shapes
from workshop_layout import PUT_AWAY, TOOL_SIZES

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "art", "workshop_room.svg")
OUT = os.path.join(HERE, "..", "assets", "images", "workshop_bg.svg")

# The room is 1920 x 1080 for 13.51 x 7.6 world units; the garage grows by WING on either side.
ROOM_W, ROOM_H, ROOM_UNITS = 1920, 1080, 13.51
PX = ROOM_W / ROOM_UNITS
WING = 192
LEFT, RIGHT = -WING, ROOM_W + WING
DOOR_SHIFT = 210

# The corners where the repair puts tools away, as world x from the outer end to the inner one,
# the drawn places and the tools in them included. Where a screen's edge falls inside a corner, a
# cover drawn in front of the tools (the scene's EdgeCover objects) stands over it: the left
# cupboard over the oil corner (the tilted bottle on its board, the bottle on its crate, the pump
# on its mat), the right one over the towel on its rail, the tool chest over the torch's toolbox.
CORNERS = {"CupboardLeft": (-6.5, -5.283), "CupboardRight": (6.77, 5.872), "ToolChest": (8.2, 6.52)}
COVER_SIZES = {"CupboardLeft": (1.6, 7.8), "CupboardRight": (1.6, 7.8), "ToolChest": (2.0, 1.95)}

# The room's barrel, in room pixels: its picture's box, and where the scene puts it (world units).
BARREL_FIRST, BARREL_LAST = '<rect x="1640" y="820" width="170" height="230"', '<path d="M1664 836 L1664 1030"'
BARREL_BOX = (1630, 798, 190, 260)
BARREL = {"position": [round((BARREL_BOX[0] + BARREL_BOX[2] / 2 - ROOM_W / 2) / PX, 4),
                       round((ROOM_H / 2 - BARREL_BOX[1] - BARREL_BOX[3] / 2) / PX, 4), 0],
          "size": [round(BARREL_BOX[2] / PX, 4), round(BARREL_BOX[3] / PX, 4)]}

PLANKS = ["#d08f50", "#c7864a", "#d99d5e", "#c07e42"]
BRICKS = ["#c8563e", "#bf5a40", "#d3644a", "#b94c36"]
INK = "#2b2118"


def sx(wx):
    """Room pixels from world x (the room's centre is world 0)."""
    return ROOM_W / 2 + wx * PX


def sy(wy):
    return ROOM_H / 2 - wy * PX


def line(d, stroke, width, extra=""):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'stroke-linecap="round"%s/>' % (d, stroke, width, extra))


def planks(rng):
    out = []
    for x in list(range(LEFT, 0, 96)) + list(range(ROOM_W, RIGHT, 96)):
        out.append('<rect x="%d" y="0" width="96" height="420" fill="%s"/>' % (x, rng.choice(PLANKS)))
        out.append(line("M%d 0 L%d 420" % (x, x), "#8a5428", 4))
        for cx in (x + 14, x + 82):
            for cy in (70, 380):
                out.append('<circle cx="%d" cy="%d" r="3.5" fill="#6b3f1c"/>' % (cx, cy))
        gy = rng.uniform(120, 320)
        out.append(line("M%d %.1f q10 -6 20 0 q10 6 20 0" % (x + 30, gy), "#a8703a", 3))
    return out


def bricks(rng, room_lines):
    # Rows of the room's wall: 112 x 36 bricks every 120, each row half a brick from the next.
    out = []
    for r in range(8):
        y = 427 + 42 * r
        start = 4 if r % 2 == 0 else -56
        have = {int(l.split('x="')[1].split('"')[0]) for l in room_lines
                if l.startswith('<rect x=') and ' y="%d" width="112"' % y in l}
        x = start - 120 * 4
        while x < RIGHT:
            if x + 112 > LEFT and x not in have:
                out.append('<rect x="%d" y="%d" width="112" height="36" rx="6" fill="%s"/>' % (x, y, rng.choice(BRICKS)))
                out.append(line("M%d %d L%d %d" % (x + 8, y + 7, x + 46, y + 7), "#e6866b", 3, ' opacity="0.7"'))
            x += 120
    return out


def widen(l):
    for a, b in (('x="0" y="0" width="1920" height="420"', 'x="%d" y="0" width="%d" height="420"' % (LEFT, RIGHT - LEFT)),
                 ('x="0" y="420" width="1920"', 'x="%d" y="420" width="%d"' % (LEFT, RIGHT - LEFT)),
                 ('x="0" y="760" width="1920"', 'x="%d" y="760" width="%d"' % (LEFT, RIGHT - LEFT)),
                 ('x="-10" y="-10" width="1940"', 'x="%d" y="-10" width="%d"' % (LEFT - 10, RIGHT - LEFT + 20)),
                 ('x="-10" y="752" width="1940"', 'x="%d" y="752" width="%d"' % (LEFT - 10, RIGHT - LEFT + 20)),
                 ('M0 36 L1920 36', 'M%d 36 L%d 36' % (LEFT, RIGHT)),
                 ('M0 840 L1920 840', 'M%d 840 L%d 840' % (LEFT, RIGHT)),
                 ('M0 950 L1920 950', 'M%d 950 L%d 950' % (LEFT, RIGHT))):
        l = l.replace(a, b)
    return l


def tool_board():
    # A small pegboard behind the oil corner, no wider than the corner (see CORNERS).
    x0, y0, x1, y1 = sx(-6.47), 150, sx(-5.31), 566
    out = ['<rect x="%.1f" y="%d" width="%.1f" height="%d" rx="14" fill="#e0bd88" stroke="%s" stroke-width="7" '
           'stroke-linejoin="round"/>' % (x0, y0, x1 - x0, y1 - y0, INK)]
    for i in range(5):
        for j in range(12):
            out.append('<circle cx="%.1f" cy="%.1f" r="3.2" fill="#a8834f"/>' % (x0 + 18 + i * 32, y0 + 26 + j * 33))
    # A short spanner and a screwdriver hang over the bottle's pegs.
    out.append('<g transform="translate(%.1f 186)"><path d="M-7 0 L7 0 L7 96 L-7 96 Z" fill="#c2c8d0" stroke="%s" '
               'stroke-width="6" stroke-linejoin="round"/><circle cx="0" cy="-6" r="17" fill="#c2c8d0" stroke="%s" '
               'stroke-width="6"/><circle cx="0" cy="-10" r="7" fill="#e0bd88" stroke="%s" stroke-width="4"/></g>'
               % (x0 + 44, INK, INK, INK))
    out.append('<g transform="translate(%.1f 180)"><rect x="-9" y="0" width="18" height="52" rx="6" fill="#e53935" '
               'stroke="%s" stroke-width="5"/><path d="M-3 52 L3 52 L3 100 L0 106 L-3 100 Z" fill="#c2c8d0" stroke="%s" '
               'stroke-width="4" stroke-linejoin="round"/></g>' % (x1 - 46, INK, INK))
    return out


def oil_corner():
    out = []
    # The tilted bottle (the scene's "Oilbottle", drawn 200 x 160) rests on two pegs where it is
    # put away and drains into a can on the shelf below.
    bw = TOOL_SIZES["Oilbottle"][0]
    bx, by = (round(v, 3) for v in PUT_AWAY["Oilbottle"])
    k = bw / 200

    def vb(x, y):
        return sx(bx + (x - 100) * k), sy(by - (y - 80) * k)
    for px, py in (vb(128, 104), vb(182, 84)):
        out.append(line("M%.1f %.1f L%.1f %.1f" % (px, py + 14, px, py), INK, 14))
        out.append(line("M%.1f %.1f L%.1f %.1f" % (px, py + 14, px, py), "#c2c8d0", 6))
        out.append('<rect x="%.1f" y="%.1f" width="20" height="10" rx="3" fill="#7a828e" stroke="%s" stroke-width="3"/>'
                   % (px - 10, py + 12, INK))
    fx, fy = vb(55, 152)
    shelf = 530
    out.append('<path d="M%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f Z" fill="#7a828e" stroke="%s" stroke-width="5" '
               'stroke-linejoin="round"/>' % (fx - 26, fy, fx + 26, fy, fx + 7, fy + 22, fx - 7, fy + 22, INK))
    out.append('<rect x="%.1f" y="%.1f" width="64" height="%.1f" rx="8" fill="#3b8d45" stroke="%s" stroke-width="6" '
               'stroke-linejoin="round"/>' % (fx - 32, fy + 20, shelf - fy - 20, INK))
    out.append('<rect x="%.1f" y="%.1f" width="40" height="24" rx="4" fill="#ffd21f" stroke="%s" stroke-width="4"/>'
               % (fx - 20, fy + 38, INK))
    sl, sr = sx(-6.45), sx(-5.32)
    out.append('<rect x="%.1f" y="%d" width="%.1f" height="16" rx="4" fill="url(#bench)" stroke="%s" stroke-width="5" '
               'stroke-linejoin="round"/>' % (sl, shelf, sr - sl, INK))
    for bx in (sl + 22, sr - 48):
        out.append('<path d="M%.1f %d L%.1f %d L%.1f %d Z" fill="#8a5428" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
                   % (bx, shelf + 16, bx + 26, shelf + 16, bx, shelf + 50, INK))
    return out


def floor_corner():
    out = []
    # The bottle ("bottle") stands on a crate by the wall; the pump ("Pump") on a mat in front of
    # it, each under its bottom where it is put away.
    pump_x, pump_y = PUT_AWAY["Pump"]
    pump_bottom = round(pump_y - TOOL_SIZES["Pump"][1] / 2, 2)
    bottle_bottom = round(PUT_AWAY["bottle"][1] - TOOL_SIZES["bottle"][1] / 2, 2)
    top, x0, x1 = sy(bottle_bottom), sx(-6.2), sx(-5.32)
    out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="6" fill="url(#bench)" stroke="%s" stroke-width="6" '
               'stroke-linejoin="round"/>' % (x0, top, x1 - x0, sy(-2.0) - top, INK))
    for k in (1, 2):
        yy = top + (sy(-2.0) - top) * k / 3
        out.append(line("M%.1f %.1f L%.1f %.1f" % (x0 + 8, yy, x1 - 8, yy), "#8a5428", 4))
    out.append('<ellipse cx="%.1f" cy="%.1f" rx="74" ry="14" fill="#3a3b40" stroke="%s" stroke-width="4" opacity="0.85"/>'
               % (sx(round(pump_x, 3)), sy(pump_bottom), INK))
    return out


def towel_rail():
    # The towel hangs over a rail by its roll, where it is put away.
    towel_y = PUT_AWAY["Towel"][1]
    y = sy(round(towel_y, 3)) + TOOL_SIZES["Towel"][1] * PX * (35 / 160 - 0.5)
    xa, xb = sx(5.96), sx(6.69)
    out = [line("M%.1f %.1f L%.1f %.1f" % (xa, y, xb, y), INK, 16), line("M%.1f %.1f L%.1f %.1f" % (xa, y, xb, y), "#c2c8d0", 8)]
    for x in (xa, xb):
        out.append('<rect x="%.1f" y="%.1f" width="18" height="34" rx="5" fill="#7a828e" stroke="%s" stroke-width="4"/>'
                   % (x - 9, y - 17, INK))
    return out


def toolbox_back():
    # The torch goes to PUT_AWAY["WeldingInstrument"]; the box's front (the scene's "ToolboxFront", 1.6 x 0.72 at
    # (7.35, -2.93)) covers its lower half. Here: the open lid against the wall and the inside.
    x0, x1 = sx(7.35) - 0.78 * PX, sx(7.35) + 0.78 * PX
    rim = sy(-2.93) - 0.36 * PX + 10
    out = ['<path d="M%.1f %.1f L%.1f %.1f L%.1f %.1f L%.1f %.1f Z" fill="#c9301f" stroke="%s" stroke-width="6" '
           'stroke-linejoin="round"/>' % (x0 + 6, rim, x0 - 4, rim - 70, x1 + 4, rim - 70, x1 - 6, rim, INK),
           '<rect x="%.1f" y="%.1f" width="%.1f" height="26" fill="#5a1a12" stroke="%s" stroke-width="5"/>'
           % (x0 + 8, rim - 8, x1 - x0 - 16, INK)]
    return out


def cupboard():
    # A tall cupboard's door, its free edge and the frame on the right (the inner side): that
    # strip, about 0.6 units, is what the narrowest covered shape shows. 100 px a unit.
    w, h = (int(v * 100) for v in COVER_SIZES["CupboardLeft"])
    return ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">' % (w, h, w, h),
            '<defs><linearGradient id="wood" x1="0%" y1="0%" x2="100%" y2="0%"><stop offset="0%" stop-color="#b8753c"/>'
            '<stop offset="100%" stop-color="#d99d5e"/></linearGradient></defs>',
            '<rect x="-20" y="-20" width="152" height="%d" fill="url(#wood)" stroke="%s" stroke-width="8"/>' % (h + 40, INK),
            '<rect x="12" y="60" width="84" height="300" rx="10" fill="#c07e42" stroke="#8a5428" stroke-width="6"/>',
            '<rect x="12" y="420" width="84" height="300" rx="10" fill="#c07e42" stroke="#8a5428" stroke-width="6"/>',
            line("M118 80 L118 700", "#e6b27a", 5, ' opacity="0.8"'),
            '<circle cx="113" cy="%d" r="11" fill="#ffd21f" stroke="%s" stroke-width="5"/>' % (h // 2, INK),
            '<rect x="132" y="-20" width="24" height="%d" fill="#8a5428" stroke="%s" stroke-width="8"/>' % (h + 40, INK),
            line("M144 0 L144 %d" % h, "#a8703a", 4),
            "</svg>", ""]


def tool_chest():
    # A red chest of drawers, its inner side on the left with the drawers' handles.
    w, h = (int(round(v * 100)) for v in COVER_SIZES["ToolChest"])
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">' % (w, h, w, h),
           '<rect x="8" y="26" width="%d" height="%d" fill="#c9301f" stroke="%s" stroke-width="8"/>' % (w + 20, h, INK),
           '<rect x="4" y="6" width="%d" height="28" rx="8" fill="#e53935" stroke="%s" stroke-width="8"/>' % (w + 20, INK),
           line("M18 16 L%d 16" % (w + 10), "#ff9c85", 5, ' opacity="0.8"')]
    for y, dh in ((46, 40), (96, 40), (146, 44)):
        out.append('<rect x="20" y="%d" width="%d" height="%d" rx="6" fill="#e04a35" stroke="%s" stroke-width="6"/>'
                   % (y, w + 10, dh, INK))
        out.append('<rect x="32" y="%d" width="34" height="12" rx="6" fill="#c9ced6" stroke="%s" stroke-width="5"/>'
                   % (y + dh // 2 - 6, INK))
    return out + ["</svg>", ""]


def main():
    rng = random.Random(23)
    with open(SOURCE) as f:
        lines = f.read().splitlines()
    head = lines[0].replace('viewBox="0 0 1920 1080" width="1920"', 'viewBox="0 0 %d 1080" width="%d"' % (RIGHT - LEFT, RIGHT - LEFT))
    end_defs = lines.index("</defs>")
    defs, body = lines[1:end_defs + 1], lines[end_defs + 1:lines.index("</svg>")]
    overlay = body.pop()  # the warm light over everything, widened and drawn last
    assert 'fill="#ffb347"' in overlay
    first = next(i for i, l in enumerate(body) if l.startswith(BARREL_FIRST))
    last = next(i for i, l in enumerate(body) if l.startswith(BARREL_LAST))
    barrel, body = body[first:last + 1], body[:first] + body[last + 1:]
    # An opaque ground under everything: where two shapes meet inside a pixel, their edges' partial
    # coverage would otherwise let the clear colour through that row (and the picture could not be
    # drawn unblended).
    out = [head] + defs + ['<rect x="0" y="0" width="%d" height="1080" fill="#cfc0ad"/>' % (RIGHT - LEFT),
                           '<g transform="translate(%d 0)">' % WING]
    door_from = next(i for i, l in enumerate(body) if l.startswith('<rect x="50" y="140" width="560"'))
    door_to = next(i for i, l in enumerate(body) if l.startswith('<rect x="280" y="700"'))
    tyres = next(i for i, l in enumerate(body) if l.startswith('<ellipse cx="230" cy="1040"'))
    for i, l in enumerate(body):
        if i == door_from:
            out.append('<g transform="translate(%d 0)">' % DOOR_SHIFT)
        if i == tyres:
            out += tool_board() + oil_corner() + floor_corner() + towel_rail() + toolbox_back()
        out.append(widen(l))
        if i == door_to:
            out.append('</g>')
        if 'fill="url(#plank)"' in l:
            out += planks(rng)
        if l.startswith('<rect x="0" y="420" width="1920"'):
            out += bricks(rng, body)
        if l.startswith('<path d="M1708 770 L2320 1080"'):
            out += [line("M-118 770 L-1010 1080", "#7d7468", 4), line("M2040 770 L2930 1080", "#7d7468", 4)]
    out.append('<rect x="%d" y="0" width="%d" height="1080" fill="#ffb347" opacity="0.06"/>' % (LEFT, RIGHT - LEFT))
    out += ["</g>", "</svg>", ""]
    # Alike neighbouring shapes joined: the rasteriser's cost grows with the number of shapes.
    text, drawn, written = merge_svg_shapes.merge_text("\n".join(out))
    with open(OUT, "w") as f:
        f.write(text)
    print("wrote workshop_bg.svg, %.3f x %.2f units, %d shapes joined into %d" % (
        (RIGHT - LEFT) / PX, ROOM_H / PX, drawn, written))
    x, y, w, h = BARREL_BOX
    # Under the same warm light as the room.
    barrel_svg = (['<svg xmlns="http://www.w3.org/2000/svg" viewBox="%d %d %d %d" width="%d" height="%d">' % (x, y, w, h, w, h)]
                  + barrel + ['<rect x="%d" y="%d" width="%d" height="%d" fill="#ffb347" opacity="0.06"/>' % (x, y, w, h),
                              "</svg>", ""])
    for name, lines_ in (("cupboard.svg", cupboard()), ("tool_chest.svg", tool_chest()), ("oil_drum.svg", barrel_svg)):
        with open(os.path.join(os.path.dirname(OUT), name), "w") as f:
            f.write("\n".join(lines_))
        print("wrote", name)


if __name__ == "__main__":
    main()
