#!/usr/bin/env python3
"""Writes the bath-time scene, the paint patches the brush brings back and the input script that
plays bath time from the title. All come from the one layout below, so the script's presses land
where the tools and the spots really are, and each patch is the clean tractor's own paint there.
    python3 tools/make_bath_scene.py     # assets/scenes/bath.json, assets/scripts/bath.txt,
                                         # assets/images/paint_patch_1.svg ... _3.svg"""
import re
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")

TRACTOR = (0.7, -0.55)
BODY = [4.42, 3.06]          # tractor art at 1.7 times the workshop's size
# Mud spots, relative to the tractor: cab, hood, fender, under the cab and both tyres.
MUD = [(-1.25, 1.05), (-0.55, 0.7), (0.25, 0.0), (0.95, -0.25), (1.55, -0.45),
       (-1.7, -0.15), (-0.45, -0.35), (-1.15, -0.85), (1.25, -1.05), (0.55, -0.65)]
# A spot counts while the soap's middle is inside the middle half of its picture, so the picture
# is a little larger than the mud looks and the step big enough that a quick sweep, some eight
# frames inside a spot, cleans it in three passes.
MUD_SIZE = [1.4, 0.95]
SOAP_STEP = 0.05
# Where the paint has chipped: each place has a chip to paint over and two rust spots, all on the
# body's side above the wheels, so no wheel is drawn over a place the brush still has to work.
CHIPS = [(-0.05, 0.12), (0.62, 0.06), (1.3, 0.05)]
RUST_AROUND = [(-0.15, 0.08), (0.15, -0.08)]
# The tools wait on the bench; the brush's position is its bristle tip.
BENCH = {"soap": (-3.1, -1.05), "Sponge": (-3.1, -1.07), "Towel": (-3.1, -0.99), "Brush": (-3.8, -1.45)}
BRUSH_SIZE = 1.7
BRUSH_PIVOT = 0.12
RUB_AREA = {"minX": -1.3, "minY": -1.5, "maxX": 2.6, "maxY": 1.0}
PATCH_SIZE = 0.8
# A quick sweep: the soap goes this far across a spot at this speed (world units, per second).
SWEEP = 1.6
SWEEP_SPEED = 4.0
# Replay and a big Home come up beside the bench once everything is done.
END_BUTTONS = {"Replay_button": (-3.75, -0.7), "BigHome_button": (-2.3, -0.7)}
FPS = 60
# The title's button that opens bath time, where the script taps it, and when the scene starts:
# the tap's release sends it one frame later and the load happens at the end of that frame.
TITLE_TAP = 1.0
START = TITLE_TAP + 1.0 / FPS


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def frames_to_finish(step):
    """Rubbing frames a slot needs: steps until the counter is above 1, then one more."""
    c, n = f32(0.0), 0
    while not c > 1:
        c = f32(c + f32(step))
        n += 1
    return n + 1


def add(a, b):
    return [round(a[0] + b[0], 4), round(a[1] + b[1], 4), 0]


def sprite(image, size, order, **extra):
    s = {"image": image, "size": size, "sortingOrder": order}
    s.update(extra)
    return s


def child(name, pos, components):
    return {"name": name, "position": [pos[0], pos[1], 0], "components": components}


def stars(name):
    return child(name, (0, 0), {"particles": {
        "image": "images/star.svg", "looping": False, "duration": 0.2, "burst": 14, "emissionRate": 0,
        "lifetime": 0.9, "speed": 2.2, "spread": 180, "gravity": [0, -1.5, 0], "startSize": 0.32,
        "endSize": 0.06, "startColor": [1, 0.9, 0.3, 1], "endColor": [1, 1, 1, 0], "sortingOrder": 200}})


def sound(name, clip):
    return child(name, (0, 0), {"sound": {"clip": clip}})


def marker(name):
    # The point a tool tests: drawn never, it only marks a place on the tool.
    return child(name, (0, 0), {"sprite": sprite("images/star.svg", [0.1, 0.1], 0, visible=False)})


def tool(name, image, size, behaviour, fields, children, pivot=None, collider=None):
    fields = dict(fields, sound=name + "Sound", stars=name + "Stars", targetObject="Bath")
    spr = sprite(image, size, 10, **({"pivot": pivot} if pivot else {}))
    box = collider or {"size": [size[0] + 0.4, size[1] + 0.4, 1]}
    return {"name": name, "position": list(BENCH[name]) + [0],
            "components": {"sprite": spr, "collider3D": box},
            "behaviours": [{"type": behaviour, "fields": fields}],
            "children": children + [stars(name + "Stars")]}


def paint_patch(chip):
    """The clean tractor's art seen through a square window at the chip: painted over, the chip's
    place looks like the rest of the body, its red, its shading and its shine."""
    with open(os.path.join(ASSETS, "images", "tractor_clean.svg")) as f:
        art = f.read()
    m = re.match(r'<svg [^>]*viewBox="0 0 ([0-9.]+) ([0-9.]+)"[^>]*>', art)
    w, h = float(m.group(1)), float(m.group(2))
    sx, sy = w / BODY[0], h / BODY[1]
    cx, cy = (chip[0] / BODY[0] + 0.5) * w, (0.5 - chip[1] / BODY[1]) * h
    vw, vh = PATCH_SIZE * sx, PATCH_SIZE * sy
    head = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="%.2f %.2f %.2f %.2f" width="%d" height="%d">'
            % (cx - vw / 2, cy - vh / 2, vw, vh, round(vw), round(vh)))
    return head + art[m.end():]


def scene():
    mud = [child("Mud%d" % (i + 1), p, {"sprite": sprite("images/mud%d.svg" % (i % 3 + 1), MUD_SIZE, 11)})
           for i, p in enumerate(MUD)]
    chips, paint, rust = [], [], []
    for i, (x, y) in enumerate(CHIPS):
        # The rust over the new paint: what the brush still has to take off stays in sight.
        chips.append(child("Chip%d" % (i + 1), (x, y), {"sprite": sprite("images/paint_chip.svg", [0.7, 0.7], 7)}))
        paint.append(child("Paint%d" % (i + 1), (x, y),
                           {"sprite": sprite("images/paint_patch_%d.svg" % (i + 1), [PATCH_SIZE, PATCH_SIZE], 8,
                                             color=[1, 1, 1, 0])}))
        for j, (dx, dy) in enumerate(RUST_AROUND):
            rust.append(child("Rust%d" % (2 * i + j + 1), (round(x + dx, 4), round(y + dy, 4)),
                              {"sprite": sprite("images/rust.svg", [0.8, 0.8], 9)}))
    wheels = [child("FarBack", (-0.952, -0.578), {"sprite": sprite("images/wheel_back.svg", [1.564, 1.564], 3,
                                                                    color=[0.55, 0.5, 0.5, 1])}),
              child("FarFront", (1.394, -0.833), {"sprite": sprite("images/wheel_front.svg", [1.02, 1.02], 3,
                                                                    color=[0.55, 0.5, 0.5, 1])}),
              # In front of the chips and the new paint, which belong to the body behind them.
              child("Backtyre", (-1.105, -0.673), {"sprite": sprite("images/wheel_back.svg", [1.615, 1.615], 10)}),
              child("Fronttyre", (1.238, -0.918), {"sprite": sprite("images/wheel_front.svg", [1.054, 1.054], 10)})]
    # A touch on the tractor (not on a tool) honks and bounces it as drawn, what it carries too.
    tractor = {"name": "Tractor", "position": list(TRACTOR) + [0],
               "behaviours": [{"type": "TouchEffect", "fields": {"x": 0.08, "y": 0.12, "time": 0.5, "drawn": True,
                                                                 "sound": "sounds/honk.wav"}}],
               # Dull all over but without splats of its own: the mud to soap is the mud spots alone.
               "components": {"sprite": sprite("images/tractor_dull.svg", BODY, 5)},
               "children": [child("CleanTractor", (0, 0), {"sprite": sprite("images/tractor_clean.svg", BODY, 6,
                                                                              color=[1, 1, 1, 0])}),
                            child("Wet", (0, 0), {"sprite": sprite("images/wet_drops.svg", BODY, 12,
                                                                     color=[1, 1, 1, 0])})]
               + wheels + chips + paint + rust + mud}
    bubbles = child("bubbles", (0, 0.1), {"particles": {
        "image": "images/bubble.svg", "looping": True, "emissionRate": 16, "lifetime": 1.3, "speed": 0.8,
        "direction": 90, "spread": 60, "gravity": [0, 0.3, 0], "spawnArea": [1.2, 0.5], "startSize": 0.3,
        "endSize": 0.2, "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0], "sortingOrder": 30}})
    soap = tool("soap", "images/soap.svg", [1.6, 1.12], "DragAlphaDECMulti",
                dict({"rectSpr": "SoapTip", "actionName": "MudOff", "decreasingValue": SOAP_STEP, "sendObj": True},
                     **{"spr%d" % (i + 1): "Mud%d" % (i + 1) for i in range(len(MUD))}),
                [marker("SoapTip"), bubbles, sound("soapSound", "sounds/rub.wav")])
    sponge = tool("Sponge", "images/sponge.svg", [1.6, 1.2], "DragAlphaIN",
                  dict(RUB_AREA, actionName="Rinsed", spr="CleanTractor"), [sound("SpongeSound", "sounds/splash.wav")])
    towel = tool("Towel", "images/towel.svg", [1.6, 1.28], "DragAlphaDEC",
                 dict(RUB_AREA, actionName="Dried", spr="Wet"), [sound("TowelSound", "sounds/rub.wav")])
    slots = {"spr%d" % (i + 1): "Paint%d" % (i + 1) for i in range(3)}
    slots.update({"spr%d" % (i + 4): "Rust%d" % (i + 1) for i in range(6)})
    off = round((0.5 - BRUSH_PIVOT) * BRUSH_SIZE, 4)
    brush = tool("Brush", "images/paint_brush.svg", [BRUSH_SIZE, BRUSH_SIZE], "DragAlphaINCMulti",
                 dict(slots, rectSpr="BrushTip", actionName="Painted", sendObj=False),
                 [marker("BrushTip"), sound("BrushSound", "sounds/rub.wav")],
                 pivot=[BRUSH_PIVOT, BRUSH_PIVOT], collider={"size": [1.7, 1.7, 1], "center": [off, off, 0]})
    objects = [
        {"name": "Bath", "behaviours": [{"type": "Bath_Scene", "fields": {"mudSpots": len(MUD), "paintSpots": 9}},
                                        {"type": "TouchEffect", "fields": {"time": 0.45, "sound": "sounds/twinkle.wav",
                                                                           "drawn": True, "sparkle": True}}]},
        # The title's music carries on; started here on its own, bath time brings its own copy.
        {"name": "BgMusic",
         "components": {"sound": {"clip": "sounds/music.wav", "volume": 0.45, "loop": True, "playOnLoad": True}},
         "behaviours": [{"type": "BgSoundController"}]},
        {"name": "BG", "components": {"sprite": sprite("images/bath_bg.svg", [15.2, 7.6], -10)}},
        tractor, soap, sponge, towel, brush,
        {"name": "Hint", "position": [-3.1, -1.0, 0],
         "components": {"sprite": sprite("images/hand.svg", [0.9, 1.125], 60, pivot=[0.4, 0.97])},
         "children": [child("HintTool", (0, 0), {"sprite": sprite("images/soap.svg", [1.6, 1.12], 59,
                                                                   color=[1, 1, 1, 0.55])})]},
        {"name": "Home_button", "position": [-4.15, 2.1, 0],
         "components": {"sprite": sprite("images/btn_home.svg", [0.8, 0.8], 30), "collider2D": {"circle": 0.4},
                        "button": {"handler": "Home_buttonBtnAction", "target": "Bath"}}},
        {"name": "Replay_button", "position": list(END_BUTTONS["Replay_button"]) + [0],
         "components": {"sprite": sprite("images/btn_replay.svg", [1.3, 1.3], 30), "collider2D": {"circle": 0.65},
                        "button": {"handler": "Replay_buttonBtnAction", "target": "Bath"}}},
        {"name": "BigHome_button", "position": list(END_BUTTONS["BigHome_button"]) + [0],
         "components": {"sprite": sprite("images/btn_home.svg", [1.3, 1.3], 30), "collider2D": {"circle": 0.65},
                        "button": {"handler": "Home_buttonBtnAction", "target": "Bath"}}},
        {"name": "Cheer", "components": {"sound": {"clip": "sounds/cheer.wav"}}},
        {"name": "Celebration", "components": {"sound": {"clip": "sounds/celebration.wav"}}},
        {"name": "BigStars", "position": [TRACTOR[0], 0.2, 0], "components": {"particles": {
            "image": "images/star.svg", "looping": False, "duration": 0.3, "burst": 40, "emissionRate": 0,
            "lifetime": 1.4, "speed": 3.2, "spread": 180, "gravity": [0, -2, 0], "startSize": 0.4, "endSize": 0.08,
            "startColor": [1, 0.9, 0.3, 1], "endColor": [1, 1, 1, 0], "sortingOrder": 200}}},
        {"name": "Confetti", "position": [0, 3.3, 0], "components": {"particles": {
            "image": "images/confetti.svg", "looping": True, "duration": 1, "emissionRate": 40, "lifetime": 3.2,
            "speed": 0.6, "direction": -90, "spread": 40, "gravity": [0, -0.6, 0], "spawnArea": [12.6, 0.2],
            "startSize": 0.18, "endSize": 0.15, "spinSpeed": 240, "startColor": [1, 0.45, 0.7, 1],
            "endColor": [0.4, 0.8, 1, 0.2], "sortingOrder": 50}}},
    ]
    return {"objects": objects}


class Script:
    def __init__(self):
        self.lines = []
        self.t = 0.0

    def at(self, t):
        self.t = t

    def emit(self, text, comment=None):
        self.lines.append("%.3f %s%s" % (self.t, text, "   # " + comment if comment else ""))

    def press(self, p, comment=None):
        self.emit("press %.4f %.4f" % (p[0], p[1]), comment)

    def move(self, p, secs, comment=None):
        self.emit("move %.4f %.4f %.3f" % (p[0], p[1], secs), comment)
        self.t += secs

    def hold(self, secs):
        self.t += secs

    def release(self):
        self.emit("release")


def rub_back_and_forth(s, grab_offset, secs):
    # Small strokes over the tractor, all inside the rubbing area, as a child scrubs.
    points = [(0.0, -0.2), (1.6, -0.4), (0.4, 0.3), (1.9, -0.1), (-0.6, -0.6), (1.2, 0.4)]
    stroke, k = 0.5, 0
    while secs > 1e-9:
        x, y = points[k % len(points)]
        s.move((x + grab_offset[0], y + grab_offset[1]), min(stroke, secs))
        secs -= stroke
        k += 1


def script():
    s = Script()
    s.lines.append("# Bath time from the title: its button, then soap every mud spot with quick sweeps, sponge,")
    s.lines.append("# towel, paint every chip, and Home once the celebration is over.")
    s.lines.append("# Written by tools/make_bath_scene.py from the scene's own layout.")
    s.at(TITLE_TAP)
    s.emit("tap Bath_Button", "on the title")
    s.at(START + 1.5)
    s.press(BENCH["soap"], "the soap, which pops up on the bench")
    for i, (x, y) in enumerate(MUD):
        at = (TRACTOR[0] + x, TRACTOR[1] + y)
        s.move((at[0] - SWEEP / 2, at[1]), 0.25, "mud spot %d, three quick sweeps" % (i + 1))
        for k in range(3):
            s.move((at[0] + (SWEEP / 2 if k % 2 == 0 else -SWEEP / 2), at[1]), SWEEP / SWEEP_SPEED)
    s.release()

    for name, secs in (("Sponge", 4.2), ("Towel", 4.2)):
        s.hold(1.4)  # the next tool pops up
        s.press(BENCH[name], "the %s" % name.lower())
        s.move((TRACTOR[0], TRACTOR[1] + 0.25), 0.4)
        rub_back_and_forth(s, (0, 0), secs)
        s.release()

    s.hold(1.4)
    off = (0.5 - BRUSH_PIVOT) * BRUSH_SIZE
    tip = BENCH["Brush"]
    grab = (tip[0] + off, tip[1] + off)
    s.press(grab, "the brush, by its handle")
    paint_frames = frames_to_finish(0.005)
    for i, (x, y) in enumerate(CHIPS):
        s.move((TRACTOR[0] + x + off, TRACTOR[1] + y + off), 0.4, "chip %d under the bristles" % (i + 1))
        s.hold(round((paint_frames + 10) / FPS, 3))
    s.release()
    done = s.t
    s.hold(3.6)
    s.emit("tap BigHome_button", "once the celebration is over: back to the title")
    return "\n".join(s.lines) + "\n", done


def main():
    with open(os.path.join(ASSETS, "scenes", "bath.json"), "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    for i, chip in enumerate(CHIPS):
        with open(os.path.join(ASSETS, "images", "paint_patch_%d.svg" % (i + 1)), "w") as f:
            f.write(paint_patch(chip))
    text, done = script()
    with open(os.path.join(ASSETS, "scripts", "bath.txt"), "w") as f:
        f.write(text)
    print("bath.json, bath.txt and the paint patches written; the last job is done by %.2f s" % done)


if __name__ == "__main__":
    main()
