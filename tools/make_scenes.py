#!/usr/bin/env python3
"""Writes the story, workshop and final scene files. The layouts live here because they repeat parts
(wheels, buttons, emitters); the JSON files are what the game loads and are committed."""
import json
import os

import make_balloons
from make_workshop_bg import BARREL, CORNERS, COVER_SIZES
from workshop_layout import PUT_AWAY, TOOL_SIZES

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "scenes")
FAR_WHEEL = [0.55, 0.5, 0.5, 1]


def sprite(image, size, order, **extra):
    s = {"image": image, "size": size, "sortingOrder": order}
    s.update(extra)
    return s


def wheel(name, pos, image, size, order, tint=None, spin=True):
    extra = {"color": tint} if tint else {}
    o = {"name": name, "position": pos, "components": {"sprite": sprite(image, [size, size], order, **extra)}}
    if spin:
        o["behaviours"] = [{"type": "Rotation"}]
    return o


def button(name, pos, image, size, handler, target, behaviours=None):
    o = {"name": name, "position": pos,
         "components": {"sprite": sprite(image, [size, size], 30), "collider2D": {"circle": size / 2},
                        "button": {"handler": handler, "target": target}}}
    if behaviours:
        o["behaviours"] = behaviours
    return o


# Scenery art is 9.6 wide, one loop step, and 7.6 high: the camera shows up to 7.5 (at 4:3).
BG_SIZE = [9.6, 7.6]
LOOP_STEP = 9.595157


def backgrounds(image, bg_children=None, on_every_tile=None):
    # Each copy carries a tile to either side, one loop step away, so the widest phones (15.4
    # units at 21:9) never see past the scenery's edge while the copies leapfrog. The scroller
    # shows only each copy's outer tile; the inner one would lie on the other copy.
    # `on_every_tile(tile)` gives what rides on each tile, shown and hidden with it.
    def riders(tile):
        return on_every_tile(tile) if on_every_tile else []

    def copy(name, x, extra):
        wings = [{"name": name + side, "position": [dx, 0, 0], "components": {"sprite": sprite(image, BG_SIZE, -10)},
                  "children": riders(name + side)}
                 for side, dx in (("Wing", -LOOP_STEP), ("WingRight", LOOP_STEP))]
        for w in wings:
            if not w["children"]:
                del w["children"]
        return {"name": name, "position": [x, 0, 0], "components": {"sprite": sprite(image, BG_SIZE, -10)},
                "children": wings + riders(name) + extra}
    return [copy("BG", 0, bg_children or []), copy("BG1", 9.585157, [])]


# A touch pops a balloon: a burst and a pop, gone for 4 s, then it grows back.
POP = dict(x=0, y=0, time=0.45, sound="sounds/pop.wav", pop=4.0)


def balloons(tile):
    # The first tile's are named by colour alone; the others' carry their tile's name.
    suffix = "" if tile == "BG" else "_" + tile
    return [{"name": "Balloon" + name.capitalize() + suffix, "position": make_balloons.local_position(x, y),
             "components": {"sprite": sprite(f"images/balloon_{name}.svg", make_balloons.size(), -9)},
             "behaviours": [answer(**POP)]}
            for name, _, x, y in make_balloons.BALLOONS]


# Clouds glide right to left across the widest view (15.4 at 21:9) and start again from the
# right, out of sight: CloudEffect's first glide is from where the scene puts the cloud.
CLOUD_EXIT, CLOUD_ENTRY = -9.0, 9.0


def cloud(pos, scale, time):
    y = pos[1]
    return {"name": "Cloud", "position": pos, "scale": [scale, scale, 1],
            "components": {"sprite": sprite("images/cloud.svg", [1.6, 0.8], -5)},
            "behaviours": [{"type": "CloudEffect", "fields": {"finalx": CLOUD_EXIT, "finaly": y, "initialx": CLOUD_ENTRY,
                                                              "initialy": y, "time": time}}]}


def tractor(name, body, x, y, near_order, with_trailer):
    children = []
    if with_trailer:
        children.append({"name": "Trala", "position": [-2.15, 0.02, 0],
                         "components": {"sprite": sprite("images/trailer.svg", [2.0, 1.2], 3)},
                         "children": [wheel("tyre1", [-0.62, -0.46, 0], "images/wheel_front.svg", 0.46, 4),
                                      wheel("tyre2", [0.0, -0.46, 0], "images/wheel_front.svg", 0.46, 4),
                                      wheel("tyre3", [0.62, -0.46, 0], "images/wheel_front.svg", 0.46, 4)]})
    names = ("Tyr2", "Tyre2", "Tyre", "Tyre1") if with_trailer else ("FarBack", "FarFront", "Backtyre", "Fronttyre")
    children += [wheel(names[0], [-0.56, -0.34, 0], "images/wheel_back.svg", 0.92, near_order - 1, FAR_WHEEL),
                 wheel(names[1], [0.82, -0.49, 0], "images/wheel_front.svg", 0.6, near_order - 1, FAR_WHEEL),
                 wheel(names[2], [-0.65, -0.396, 0], "images/wheel_back.svg", 0.95, near_order + 1),
                 wheel(names[3], [0.728, -0.54, 0], "images/wheel_front.svg", 0.62, near_order + 1)]
    return {"name": name, "position": [x, y, 0],
            "components": {"sprite": sprite(body, [2.6, 1.8], near_order)}, "children": children}


def answer(x, y, time, sound, **extra):
    """A drawn answer to a touch on the picture (TouchEffect with `drawn`): a jolt and a sound."""
    return {"type": "TouchEffect", "fields": dict(x=x, y=y, time=time, sound=sound, drawn=True, **extra)}


# What a touch on bare scenery gets, on each screen's own object: a sparkle and a soft twinkle.
SCENERY = {"type": "TouchEffect", "fields": {"time": 0.45, "sound": "sounds/twinkle.wav", "drawn": True, "sparkle": True}}
HONK = dict(x=0.08, y=0.12, time=0.5, sound="sounds/honk.wav")


def emitter(name, pos, image, children=None, **settings):
    o = {"name": name, "position": pos, "components": {"particles": dict(image=image, **settings)}}
    if children:
        o["children"] = children
    return o


def story():
    objects = [{"name": "Story", "behaviours": [{"type": "Story_scene"}, SCENERY]}]
    # The rock scrolls with the road, so the tractor reaches it just as the scenery stops.
    rock = {"name": "Rock", "position": [3.95, -1.62, 0], "components": {"sprite": sprite("images/rock.svg", [1.1, 0.8], 8)}}
    objects += backgrounds("images/bg_story.svg", [rock])
    objects += [cloud([-2.6, 2.2, 0], 1.0, 28), cloud([2.4, 1.9, 0], 0.75, 40)]
    objects.append(dict(tractor("Tracter", "images/tractor_body.svg", -9.2, -1.498949, 6, True), behaviours=[answer(apart="Trala", **HONK)]))
    objects.append({"name": "Smoke", "position": [0.1, 0.2, 0],
                    "components": {"sprite": sprite("images/smoke_1.svg", [2.2, 2.2], 12),
                                   "animator": {"clips": [{"name": "billow", "fps": 7,
                                                           "frames": ["images/smoke_%d.svg" % i for i in range(1, 5)]}]}},
                    "behaviours": [answer(0.18, 0.18, 0.6, "sounds/puff.wav")]})
    # The flicker is a child: the crash shows and hides "Flame" by its scale, which a punch on
    # "Flame" itself would keep resetting.
    objects.append({"name": "Flame", "position": [0.45, -0.75, 0],
                    "components": {"sprite": sprite("images/flame.svg", [1.1, 1.4], 11)},
                    "behaviours": [answer(0.2, 0.35, 0.5, "sounds/fire_crackle.wav")],
                    "children": [{"name": "Flicker", "position": [0.12, -0.1, 0],
                                  "components": {"sprite": sprite("images/flame.svg", [0.7, 0.9], 11)},
                                  "behaviours": [{"type": "punchScale", "fields": {"x": 0.15, "y": 0.25, "time": 0.7}}]}]})
    smoke = emitter("ExplosionSmoke", [0, 0, 0], "images/puff.svg", looping=False, duration=1.2, emissionRate=25,
                    burst=10, lifetime=2.2, speed=0.9, spread=60, gravity=[0, 0.4, 0], spawnArea=[1.2, 0.4],
                    startSize=0.5, endSize=1.4, startColor=[0.55, 0.55, 0.58, 0.85], endColor=[0.4, 0.4, 0.42, 0],
                    sortingOrder=10)
    stars = emitter("ExplosionStars", [0, 0, 0], "images/star.svg", looping=False, duration=0.2, burst=14,
                    emissionRate=0, lifetime=1.4, speed=2.4, spread=80, gravity=[0, -4, 0], startSize=0.32,
                    endSize=0.2, spinSpeed=300, sortingOrder=89)
    objects.append(emitter("ExplosionParticles", [0.2, -1.0, 0], "images/spark.svg", [smoke, stars], looping=False,
                           duration=0.4, emissionRate=60, burst=40, lifetime=1.1, speed=3.2, speedJitter=0.5,
                           spread=100, gravity=[0, -3.5, 0], startSize=0.55, endSize=0.15, spinSpeed=90,
                           startColor=[1, 0.9, 0.5, 1], endColor=[1, 0.3, 0.1, 0], additive=True))
    objects.append({"name": "Crashsounds", "components": {"sound": {"clip": "sounds/crash.wav", "volume": 0.9}}})
    # Out of view at every shape until the crash; it rolls in along the grass, so its bounces keep it
    # whole on screen once it has arrived.
    # Its picture, and where it takes a press, hang 0.297 below the point its tweens move: at the top of
    # its hop (y 2.464751) it stays clear below the banner at every shape, and at its rest by the
    # bottom edge it stays whole through the pulse.
    next_button = button("Next_Buttton", [-8.6, -2.402302, 0], "images/btn_next.svg", 1.1, "Next_ButttonBtnAction", "Story")
    next_button["components"]["sprite"]["pivot"] = [0.5, 0.77]
    next_button["components"]["collider2D"]["offset"] = [0, -0.297]
    objects.append(next_button)
    objects.append(button("Back_button", [-4.15, 2.1, 0], "images/btn_back.svg", 0.8, "Back_buttonBtnAction", "Story"))
    objects.append(button("Previous_Button", [-3.25, 2.1, 0], "images/btn_previous.svg", 0.8, "Previous_ButtonbtnAction", "Story"))
    # Skips the whole repair: a fast-forward mark in the grown-ups' blue, unlike the big orange Next.
    objects.append(button("Next_Button", [4.15, 2.1, 0], "images/btn_fastforward.svg", 0.8, "Next_ButtonbtnAction", "Story"))
    return {"objects": objects}


def at(world, origin):
    """A child's local position from where it should stand in the world."""
    return [round(world[0] - origin[0], 6), round(world[1] - origin[1], 6), 0]


def sound(name, clip, volume=0.9, loop=False):
    return {"name": name, "components": {"sound": {"clip": clip, "volume": volume, "loop": loop}}}


# The hint arrow's drawn tip stands this far below its centre (arrow.svg: the tip at 150 of 160).
ARROW_SIZE = [0.55, 0.73]
ARROW_TIP = round(ARROW_SIZE[1] * (150 - 80) / 160, 6)


def hint(name, tip, image="images/arrow.svg"):
    # Placed by where its tip points at rest; the bob takes the tip 0.2 lower. Hidden by its scale
    # until its task begins; the bob runs all along, unseen while hidden.
    pos = [tip[0], round(tip[1] + ARROW_TIP, 6), 0]
    return {"name": name, "position": pos,
            "components": {"sprite": sprite(image, ARROW_SIZE, 40)}, "behaviours": [{"type": "DownArrowEffect"}]}


def tool(name, pos, image, size, collider, order=15, **extra):
    o = {"name": name, "position": pos,
         "components": {"sprite": sprite(image, size, order), "collider2D": collider}}
    o.update(extra)
    return o


def workshop():
    # The tractor faces left: its engine and small front wheel on the left, the cabin over the big
    # back wheel on the right. Positions are world units; children are placed from them.
    tractor_at = [1.2, -0.67, 0]
    front_wheel, back_wheel = [-0.256, -1.75, 0], [2.5, -1.46, 0]
    # Where each hint's tip points at rest: inside its task's zone, with room for the bob (0.2
    # down) and for a quarter of the tool either side. The wash counts in x 0.61..1.72, y
    # -2.11..-1.21; the body's sill, where its mud is, runs down to y -1.57 there.
    wash_tip = [1.08, -1.45, 0]
    pump_tip = [-0.85, -1.3, 0]  # the flat tyre's side, where the pump goes
    oil_tip = [-0.5, 0.55, 0]  # the bottle, in the oil window where it slides in
    cracks_at = [0.72, -1.05, 0]  # on the side, clear of the mud and the hint
    # One garage wide enough for the widest view (15.4 at 21:9) and tall enough for the tallest
    # (7.5 at 4:3), drawn by tools/make_workshop_bg.py.
    bg_w, bg_h = 16.212, 7.6
    objects = [{"name": "Repair_Scene", "behaviours": [{"type": "Repair_Scene"}, SCENERY]},
               {"name": "BG", "components": {"sprite": sprite("images/workshop_bg.svg", [bg_w, bg_h], -10)}},
               # The room's blue barrel, where the garage had it; a touch rings it.
               {"name": "Barrel", "position": BARREL["position"],
                "components": {"sprite": sprite("images/oil_drum.svg", BARREL["size"], -9)},
                "behaviours": [answer(x=0.05, y=0.1, time=0.6, sound="sounds/ring.wav")]}]
    # The mud to wash sits on the sill inside the wash window, where the clean body covers it once
    # washed; the rest of the tractor is only dull.
    mud = [("Mud1", [1.08, -1.4, 0], "images/mud_sill.svg", [0.86, 0.36]),
           ("Mud2", [0.78, -1.46, 0], "images/mud2.svg", [0.24, 0.18]),
           ("Mud3", [1.4, -1.47, 0], "images/mud3.svg", [0.2, 0.16])]
    dirty_children = [{"name": "DirtyBackWheel", "position": at(back_wheel, tractor_at),
                       "components": {"sprite": sprite("images/wheel_back.svg", [1.9, 1.9], 6, color=[0.8, 0.76, 0.7, 1])}}]
    dirty_children += [{"name": n, "position": at(p, tractor_at), "components": {"sprite": sprite(img, size, 7)}}
                       for n, p, img, size in mud]
    # A touch on the tractor honks, and the body with its clean look, wheel and cracks bounces.
    objects.append({"name": "Tractor", "position": tractor_at,
                    "components": {"sprite": sprite("images/tractor_dusty.svg", [5.2, 3.6], 5, flipX=True)},
                    "children": dirty_children,
                    "behaviours": [answer(together="CleanTractor,Tyre1,Cracks,engineplate,Oilbottle", **HONK)]})
    objects.append({"name": "Tyre1", "position": front_wheel,
                    "components": {"sprite": sprite("images/tyre_0.svg", [1.47, 1.24], 10),
                                   "animator": {"clips": [{"name": "inflate", "fps": 1.2, "loop": False,
                                                           "frames": ["images/tyre_%d.svg" % i for i in range(5)]}]}}})
    # The clean look over the dirty one, faded in by the towel: body, then its three parts.
    objects.append({"name": "CleanTractor", "position": tractor_at,
                    "components": {"sprite": sprite("images/tractor_clean.svg", [5.2, 3.6], 9, flipX=True)},
                    "children": [{"name": "CleanBackWheel", "position": at(back_wheel, tractor_at),
                                  "components": {"sprite": sprite("images/wheel_back.svg", [1.9, 1.9], 10)}},
                                 {"name": "Shine", "components": {"sprite": sprite("images/clean_shine.svg", [5.2, 3.6], 11, flipX=True)}},
                                 {"name": "Headlight", "position": at([-0.82, -0.67, 0], tractor_at),
                                  "components": {"sprite": sprite("images/glow.svg", [0.55, 0.55], 11)}}]})
    objects.append({"name": "Cracks", "position": cracks_at,
                    "components": {"sprite": sprite("images/crack.svg", [0.6, 0.36], 12)},
                    "children": [{"name": "Crack2", "position": [-0.3, -0.14, 0], "rotation": 35, "scale": [0.6, 0.6, 1],
                                  "components": {"sprite": sprite("images/crack.svg", [0.8, 0.5], 12)}}]})
    # Only a moving body meets the trigger, and of the tools only the torch has one. It covers both
    # cracks and the hint's tip through its bob, with a quarter of the torch to spare.
    objects.append({"name": "WeldZone", "position": [0.9, -1.35, 0],
                    "components": {"collider2D": {"box": [1.2, 1.0], "trigger": True}},
                    "behaviours": [{"type": "CollisionScript"}]})
    # The pump's zone (invisible): from where it snaps on, left of the tyre, to the tyre's side.
    objects.append({"name": "Sprite", "position": [-1.05, -1.45, 0],
                    "components": {"sprite": sprite("images/glow.svg", [1.4, 1.2], 1)}})
    objects.append({"name": "engineplate", "position": [-0.25, -0.5, 0],
                    "components": {"sprite": sprite("images/engine_plate.svg", [0.7, 0.47], 13)}})
    # Put away at x -5.823, it stays wholly out of the 16:10 view (x -5.28) at this size. Here its
    # stream ends where "oildrops" drip into the engine.
    objects.append({"name": "Oilbottle", "position": [0.02, 0.08, 0],
                    "components": {"sprite": sprite("images/oil_bottle_pour.svg", list(TOOL_SIZES["Oilbottle"]), 16)}})
    objects.append(emitter("oildrops", [-0.23, -0.3, 0], "images/oil_drop.svg", looping=True, duration=1, emissionRate=14,
                           lifetime=0.45, lifetimeJitter=0.1, speed=0.4, direction=-90, spread=8, gravity=[0, -5, 0],
                           startSize=0.13, endSize=0.09, endColor=[1, 1, 1, 0.7]))
    objects.append({"name": "LoadingBar", "position": [2.1, 1.25, 0],
                    "components": {"sprite": sprite("images/loadbar_00.svg", [2.2, 0.37], 25),
                                   "animator": {"clips": [{"name": "fill", "fps": 15 / 14.0, "loop": False,
                                                           "frames": ["images/loadbar_%02d.svg" % k for k in range(15)]}]}}})
    objects += [hint("arrow", wash_tip), hint("Arrow", pump_tip), hint("Arrrow", oil_tip)]
    stars = dict(looping=False, duration=0.3, burst=24, emissionRate=20, lifetime=1.3, speed=2.6, speedJitter=0.4,
                 spread=180, gravity=[0, -2.5, 0], startSize=0.34, endSize=0.1, spinSpeed=220,
                 startColor=[1, 0.95, 0.45, 1], endColor=[1, 0.75, 0.2, 0], additive=True)
    objects.append(emitter("Starsparticles", [1.1, -0.8, 0], "images/star.svg", **stars))
    objects.append(emitter("StarsParticles", [1.0, 0.2, 0], "images/star.svg", **dict(stars, burst=60, speed=3.4, spawnArea=[3.5, 1.0])))
    # The tools wait out of view and slide in when their task begins.
    # The torch's own flame shows while it is held; the weld's while the cracks close.
    flames = [{"name": name, "position": [-0.71, 0.07, 0], "rotation": 90,
               "components": {"sprite": sprite("images/flame.svg", [0.31, 0.39], 21)},
               "children": [{"name": flicker, "position": [0, -0.035, 0],
                             "components": {"sprite": sprite("images/flame.svg", [0.21, 0.26], 21)},
                             "behaviours": [{"type": "punchScale", "fields": {"x": 0.2, "y": 0.3, "time": 0.4}}]}]}
              for name, flicker in (("Flame", "FlameFlicker"), ("WeldFlame", "WeldFlameFlicker"))]
    # Every tool is caught by at least 48 dp both ways on a 6-inch phone at every shape: 0.84 units
    # at 21:9, where the 6.6 units of height are 2.36 inches. The towel is drawn narrow enough to
    # hang on its rail wholly out of the 16:9 view (x 5.87) and is caught by more than it shows.
    # Suds under the towel show while its rubbing counts.
    suds = {"name": "TowelSuds", "position": [0, -0.3, 0], "scale": [0, 0, 0],
            "components": {"sprite": sprite("images/suds.svg", [0.8, 0.45], 21)}}
    objects.append(tool("Towel", [9.5, 0.8433165, 0], "images/towel.svg", list(TOOL_SIZES["Towel"]), {"box": [1.1, 0.9]}, children=[suds]))
    # Small enough to stand wholly in the least view (10 x 6.6) where it slides in, at the bottom
    # right. Its collider, which enters the weld trigger, stays the torch's thin body; the finger
    # has a taller press area.
    objects.append(tool("WeldingInstrument", [9.5, -3.000018, 0], "images/welding_torch.svg", list(TOOL_SIZES["WeldingInstrument"]),
                        {"box": [1.18, 0.66], "press": [1.2, 0.9], "body": "moving"}, children=flames))
    # The bottle comes before the pump: both draw at 20 once pressed, and where they are put away
    # the pump stands on the floor in front of the bottle's shelf.
    objects.append(tool("bottle", [9.5, 0.2720469, 0], "images/oil_bottle.svg", list(TOOL_SIZES["bottle"]), {"box": [0.9, 1.17]}))
    objects.append(tool("Pump", [-9.5, -1.530887, 0], "images/air_pump_0.svg", list(TOOL_SIZES["Pump"]), {"box": [0.9, 1.2]}))
    objects[-1]["components"]["animator"] = {"clips": [{"name": "pump", "fps": 4, "loop": False,
                                                        "frames": ["images/air_pump_%d.svg" % i for i in [0, 1, 2, 1] * 5]}]}
    # The torch is put away at (7.31, -2.66), into the toolbox on the floor: the box's front draws
    # over it (the box's back is in the garage's art).
    objects.append({"name": "ToolboxFront", "position": [7.35, -2.93, 0],
                    "components": {"sprite": sprite("images/toolbox_front.svg", [1.6, 0.72], 22)}})
    # Where a screen's edge would halve a corner of put-away tools, a cupboard or the tool chest
    # stands in front of it (EdgeCover places it each frame), so the tools go in behind furniture.
    # Above every tool, below the hints and buttons (the chest behind the right cupboard where
    # both stand); the play area (x -5..5) is never covered.
    for name, image, y, order, flip in (("CupboardLeft", "images/cupboard.svg", 0, 24, False),
                                        ("CupboardRight", "images/cupboard.svg", 0, 24, True),
                                        ("ToolChest", "images/tool_chest.svg", round(-1.95 - COVER_SIZES["ToolChest"][1] / 2, 6), 23, False)):
        outer, inner = CORNERS[name]
        look = sprite(image, list(COVER_SIZES[name]), order, **({"flipX": True} if flip else {}))
        objects.append({"name": name, "position": [outer, y, 0], "components": {"sprite": look},
                        "behaviours": [{"type": "EdgeCover", "fields": {"inner": inner, "outer": outer}}]})
    objects += [sound("rubsound", "sounds/rub.wav", 0.8), sound("Weldersound", "sounds/welder.wav", 0.7, loop=True),
                sound("Airfilingsound", "sounds/air_pump.wav", 0.8, loop=True),
                sound("Dropsound", "sounds/oil_drops.wav", 0.8, loop=True), sound("ParticlesSound", "sounds/stars.wav")]
    for name, x, image, handler in (("Washbutton", -1.8, "images/btn_wash.svg", "WashbuttonBtnAction"),
                                    ("Weldingbutton", -0.6, "images/btn_weld.svg", "WeldingbuttonBtnAction"),
                                    ("AirpumpButton", 0.6, "images/btn_pump.svg", "AirpumpButtonBtnAction"),
                                    ("EngineOilbutton", 1.8, "images/btn_oil.svg", "EngineOilbuttonBtnAction")):
        # The done mark rides on its button, at its upper right; hidden until the task is done.
        done = {"name": name + "Done", "position": [0.3, 0.3, 0], "scale": [0, 0, 0],
                "components": {"sprite": sprite("images/tick_badge.svg", [0.42, 0.42], 31)}}
        objects.append(dict(button(name, [x, 2.15, 0], image, 0.95, handler, "Repair_Scene"), children=[done]))
    objects.append(button("Back_button", [-4.15, 2.1, 0], "images/btn_back.svg", 0.8, "Back_buttonBtnAction", "Repair_Scene"))
    # Out of reach below the screen until the repair is done, then it slides up into place.
    objects.append(button("Next_button", [4.043655, -5.5, 0], "images/btn_next.svg", 1.1, "Next_buttonBtnAction", "Repair_Scene"))
    # The demonstrating hand, over everything; the see-through tool it carries takes the look of
    # the tool it shows. Hidden until the child has left the screen alone for a while.
    objects.append({"name": "Hint", "position": [0, 0, 0], "scale": [0, 0, 0],
                    "components": {"sprite": sprite("images/hand.svg", [0.9, 1.125], 60, pivot=[0.4, 0.97])},
                    "children": [{"name": "HintTool", "components": {"sprite": sprite("images/towel.svg", [0.88, 0.7], 59,
                                                                                      color=[1, 1, 1, 0.55])}}],
                    "behaviours": [{"type": "WorkshopHint"}]})
    return {"objects": objects}


def final():
    objects = [{"name": "Final", "behaviours": [{"type": "Final_Scene"}, SCENERY]}]
    objects += backgrounds("images/bg_final.svg", on_every_tile=balloons)
    objects += [cloud([-3.0, 2.3, 0], 0.9, 30), cloud([1.2, 2.0, 0], 0.7, 44)]
    objects.append(dict(tractor("CleanTractor", "images/tractor_clean.svg", -0.9, -1.498949, 6, False), behaviours=[answer(**HONK)]))
    # Confetti falls over the widest view (15.4 at 21:9) from just above the top.
    objects.append(emitter("Particcles", [0, 3.4, 0], "images/confetti.svg", looping=True, duration=1, emissionRate=48,
                           lifetime=3.6, speed=0.6, direction=-90, spread=40, gravity=[0, -0.6, 0], spawnArea=[15.6, 0.2],
                           startSize=0.16, endSize=0.14, spinSpeed=240, startColor=[1, 0.45, 0.7, 1],
                           endColor=[0.4, 0.8, 1, 0.2]))
    objects.append(emitter("Particcles1", [-0.9, -0.6, 0], "images/star.svg", looping=True, duration=1.2, burst=6,
                           emissionRate=8, lifetime=1.6, speed=2.6, spread=45, gravity=[0, -2.2, 0], startSize=0.34,
                           endSize=0.12, spinSpeed=200, startColor=[1, 0.95, 0.5, 1], endColor=[1, 0.8, 0.2, 0],
                           additive=True))
    objects.append({"name": "ParticlesSound", "components": {"sound": {"clip": "sounds/celebration.wav", "volume": 0.9}}})
    objects.append({"name": "Text", "position": [0, 1.85, 0],
                    "components": {"text": {"text": "Hooray! Good as new!", "fontSize": 0.5, "color": [1, 0.85, 0.2, 1]}}})
    objects.append({"name": "name", "position": [0, 1.15, 0],
                    "components": {"text": {"text": "You fixed the tractor", "fontSize": 0.32, "color": [1, 1, 1, 1]}}})
    objects.append(button("Home_button", [2.55, -0.35, 0], "images/btn_home.svg", 1.1, "Home_buttonBtnAction", "Final"))
    objects.append(button("Replay_button", [3.95, -0.35, 0], "images/btn_replay.svg", 1.1, "Replay_buttonBtnAction", "Final"))
    return {"objects": objects}


if __name__ == "__main__":
    for name, scene in (("story.json", story()), ("workshop.json", workshop()), ("final.json", final())):
        with open(os.path.join(OUT, name), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
        print("wrote", name)
