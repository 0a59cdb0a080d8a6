#!/usr/bin/env python3
"""Writes the stickers a child earns (one for each task of the repair, the whole repair, bath time
and the garden) and the board they go on, from the game's own drawn art: each sticker is the
tool or picture of what earned it on a coloured disc with a white die-cut edge, so the board shows
the same things the child used. Also the board's scene, with an empty place for every sticker.
Also the title's picture button that leads to the board, and the parents' corner's button that
clears it.
    python3 tools/make_stickers.py     # assets/images/sticker_*.svg, btn_stickers.svg, btn_clear.svg, assets/scenes/stickers.json"""
import json
import math
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "assets", "images")
SCENES = os.path.join(HERE, "..", "assets", "scenes")

# The mended tractor as bath time places it: the body's art (520 x 360) and its two wheels, in
# the body's own units.
TRACTOR = [("tractor_clean.svg", (0, 0, 520, 360)), ("wheel_back.svg", (35, 164, 190, 190)),
           ("wheel_front.svg", (343.6, 226, 124, 124))]
# What earns each sticker, the art on it (pictures and where each goes) and the colour of its disc.
STICKERS = [
    ("wash", [("towel.svg", None)], "#8fd3ff"),
    ("weld", [("welding_torch.svg", None)], "#ffb347"),
    ("pump", [("air_pump.svg", None)], "#9be37a"),
    ("oil", [("oil_bottle.svg", None)], "#ffe066"),
    ("repair", TRACTOR, "#ff9a8f"),
    ("bath", [("soap.svg", None)], "#c9b0ff"),
    ("garden", [("sprinkler.svg", None)], "#7fe0c8"),
]
ART_BOX = 124  # the art fits this square on the 200-unit sticker


def inner(name, prefix):
    """The art's drawing without its outer element, its ids made the sticker's own."""
    with open(os.path.join(IMAGES, name)) as f:
        art = f.read()
    m = re.match(r'\s*<svg [^>]*viewBox="([-0-9. ]+)"[^>]*>', art)
    x, y, w, h = (float(v) for v in m.group(1).split())
    body = art[m.end():art.rindex("</svg>")]
    body = re.sub(r'id="([^"]+)"', lambda g: 'id="%s_%s"' % (prefix, g.group(1)), body)
    body = re.sub(r'url\(#([^)]+)\)', lambda g: "url(#%s_%s)" % (prefix, g.group(1)), body)
    return body, x, y, w, h


def placed(parts, prefix):
    """The pictures drawn together, each fitted into its box, and the box round all of them."""
    out, boxes = [], []
    for i, (name, box) in enumerate(parts):
        body, x, y, w, h = inner(name, "%s%d" % (prefix, i))
        if box is None:
            box = (x, y, w, h)
        bx, by, bw, bh = box
        k = min(bw / w, bh / h)
        out.append('<g transform="translate(%.2f %.2f) scale(%.4f)">%s</g>'
                   % (bx + (bw - w * k) / 2 - x * k, by + (bh - h * k) / 2 - y * k, k, body.strip()))
        boxes.append(box)
    x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
    x1, y1 = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
    return "\n".join(out), x0, y0, x1 - x0, y1 - y0


def sticker(key, parts, colour):
    body, x, y, w, h = placed(parts, "s" + key)
    k = ART_BOX / max(w, h)
    tx, ty = 100 - (x + w / 2) * k, 100 - (y + h / 2) * k
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">',
        '<circle cx="100" cy="106" r="92" fill="#2b2118" opacity="0.35"/>',
        '<circle cx="100" cy="100" r="92" fill="#ffffff" stroke="#2b2118" stroke-width="5"/>',
        '<circle cx="100" cy="100" r="78" fill="%s" stroke="#2b2118" stroke-width="4"/>' % colour,
        '<path d="M40 78 A64 64 0 0 1 160 78 Q100 56 40 78 Z" fill="#ffffff" opacity="0.35"/>',
        '<g transform="translate(%.2f %.2f) scale(%.4f)">' % (tx, ty, k),
        body.strip(),
        "</g>",
        "</svg>",
    ]) + "\n"


def dashes():
    # A ring of short strokes, each its own arc.
    arcs = []
    for i in range(16):
        a0, a1 = math.radians(i * 22.5), math.radians(i * 22.5 + 12)
        arcs.append("M%.1f %.1f A88 88 0 0 1 %.1f %.1f" % (100 + 88 * math.cos(a0), 100 + 88 * math.sin(a0),
                                                          100 + 88 * math.cos(a1), 100 + 88 * math.sin(a1)))
    return '<path d="%s" fill="none" stroke="#fff4dc" stroke-width="7" stroke-linecap="round"/>' % " ".join(arcs)


def empty_place():
    # Where a sticker will go: a dashed ring on the board and a faint star inside.
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">',
        '<circle cx="100" cy="100" r="88" fill="#000000" opacity="0.12"/>',
        dashes(),
        '<path d="M100 62 L111 88 L139 90 L117 107 L124 135 L100 120 L76 135 L83 107 L61 90 L89 88 Z"'
        ' fill="#fff4dc" opacity="0.55"/>',
        "</svg>",
    ]) + "\n"


def board():
    # A cork board in a wooden frame, pinned at the corners.
    pins = "".join('<circle cx="%d" cy="%d" r="11" fill="#e53935" stroke="#2b2118" stroke-width="4"/>'
                   '<circle cx="%d" cy="%d" r="4" fill="#ffffff" opacity="0.7"/>' % (x, y, x - 3, y - 3)
                   for x, y in ((46, 46), (854, 46), (46, 494), (854, 494)))
    specks = "".join('<circle cx="%d" cy="%d" r="%d" fill="#b07a45" opacity="0.5"/>' % (x, y, r)
                     for x, y, r in ((120, 90, 4), (300, 160, 3), (520, 120, 5), (700, 80, 3), (780, 300, 4),
                                     (610, 420, 3), (380, 460, 5), (160, 380, 3), (450, 300, 4), (250, 270, 3)))
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 900 540" width="900" height="540">',
        '<rect x="6" y="12" width="888" height="522" rx="34" fill="#2b2118" opacity="0.35"/>',
        '<rect x="6" y="6" width="888" height="522" rx="34" fill="#b86b32" stroke="#2b2118" stroke-width="8"/>',
        '<rect x="40" y="40" width="820" height="454" rx="18" fill="#e2a96a" stroke="#2b2118" stroke-width="6"/>',
        specks, pins,
        "</svg>",
    ]) + "\n"


# The places on the board, four above and three below, in world units round the board's middle.
# The board stands clear of Home at the top left and inside the least view (10 x 6.6).
PLACES = [(-2.85, 0.95), (-0.95, 0.95), (0.95, 0.95), (2.85, 0.95), (-1.9, -1.05), (0.0, -1.05), (1.9, -1.05)]
BOARD_AT = (0.35, -0.35)
BOARD_SIZE = [7.8, 4.68]
STICKER_SIZE = 1.5


def board_button():
    # The title's way to the board: the cork board in small on a round button, three stickers on it.
    discs = "".join('<circle cx="%d" cy="%d" r="19" fill="#ffffff" stroke="#2b2118" stroke-width="3.5"/>'
                    '<circle cx="%d" cy="%d" r="13" fill="%s"/>' % (x, y, x, y, c)
                    for x, y, c in ((72, 88, "#8fd3ff"), (128, 88, "#ffb347"), (100, 128, "#9be37a")))
    star = ('<path d="M100 118 L103.5 125 L111 125.5 L105 130.5 L107 138 L100 134 L93 138 L95 130.5 L89 125.5'
            ' L96.5 125 Z" fill="#fff4dc"/>')
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">',
        '<circle cx="100" cy="106" r="88" fill="#8a4f22" stroke="#2b2118" stroke-width="8"/>',
        '<circle cx="100" cy="98" r="88" fill="#f6c453" stroke="#2b2118" stroke-width="8"/>',
        '<rect x="38" y="52" width="124" height="104" rx="12" fill="#b86b32" stroke="#2b2118" stroke-width="6"/>',
        '<rect x="50" y="64" width="100" height="80" rx="6" fill="#e2a96a" stroke="#2b2118" stroke-width="4"/>',
        discs, star,
        '<path d="M40 70 A62 62 0 0 1 160 70 Q100 50 40 70 Z" fill="#ffffff" opacity="0.3"/>',
        "</svg>",
    ]) + "\n"


def clear_button():
    # The parents' corner's "clear the stickers": a plain pill with a sticker crossed out.
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 260 110" width="260" height="110">',
        '<rect x="6" y="10" width="248" height="94" rx="47" fill="#8a7560" stroke="#2b2118" stroke-width="6"/>',
        '<rect x="6" y="4" width="248" height="94" rx="47" fill="#f3ece0" stroke="#2b2118" stroke-width="6"/>',
        '<circle cx="130" cy="51" r="32" fill="#ffffff" stroke="#2b2118" stroke-width="5"/>',
        '<circle cx="130" cy="51" r="23" fill="#ff9a8f"/>',
        '<path d="M104 25 L156 77 M156 25 L104 77" stroke="#c62828" stroke-width="9" stroke-linecap="round"/>',
        "</svg>",
    ]) + "\n"


def scene():
    def sprite(image, size, order, **extra):
        s = {"image": image, "size": size, "sortingOrder": order}
        s.update(extra)
        return s
    objects = [{"name": "Stickers", "behaviours": [{"type": "Sticker_board"}]},
               {"name": "BG", "components": {"sprite": sprite("images/menu_bg.svg", [15.2, 7.6], -10)}},
               {"name": "Board", "position": [BOARD_AT[0], BOARD_AT[1], 0],
                "components": {"sprite": sprite("images/sticker_board.svg", BOARD_SIZE, 0)}}]
    for (key, _, _), (x, y) in zip(STICKERS, PLACES):
        # Each place holds its sticker, hidden until it is earned.
        objects.append({"name": "Place_" + key, "position": [x + BOARD_AT[0], y + BOARD_AT[1], 0],
                        "components": {"sprite": sprite("images/sticker_place.svg", [STICKER_SIZE, STICKER_SIZE], 1)},
                        "children": [{"name": "Sticker_" + key, "scale": [0, 0, 0],
                                      "components": {"sprite": sprite("images/sticker_%s.svg" % key,
                                                                      [STICKER_SIZE, STICKER_SIZE], 2)}}]})
    objects.append({"name": "Home_button", "position": [-4.15, 2.1, 0],
                    "components": {"sprite": sprite("images/btn_home.svg", [0.8, 0.8], 30), "collider2D": {"circle": 0.4},
                                   "button": {"handler": "Home_buttonBtnAction", "target": "Stickers"}}})
    return {"objects": objects}


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    for key, art, colour in STICKERS:
        write(os.path.join(IMAGES, "sticker_%s.svg" % key), sticker(key, art, colour))
    write(os.path.join(IMAGES, "sticker_place.svg"), empty_place())
    write(os.path.join(IMAGES, "sticker_board.svg"), board())
    write(os.path.join(IMAGES, "btn_stickers.svg"), board_button())
    write(os.path.join(IMAGES, "btn_clear.svg"), clear_button())
    write(os.path.join(SCENES, "stickers.json"), json.dumps(scene(), indent=1) + "\n")
    print("wrote %d stickers, their places, the board and stickers.json" % len(STICKERS))


if __name__ == "__main__":
    main()
