#!/usr/bin/env python3
"""Writes the story and final scene files. The layouts live here because they repeat parts
(wheels, buttons, emitters); the JSON files are what the game loads and are committed."""
import json
import os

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


def backgrounds(image, bg_children=None):
    # Each copy carries one more tile to its left, one loop step away, so phones wider than 16:9
    # never see past the scenery's left edge while the copies leapfrog.
    def copy(name, x, extra):
        wing = {"name": name + "Wing", "position": [-9.595157, 0, 0], "components": {"sprite": sprite(image, [9.6, 5.4], -10)}}
        return {"name": name, "position": [x, 0, 0], "components": {"sprite": sprite(image, [9.6, 5.4], -10)},
                "children": [wing] + extra}
    return [copy("BG", 0, bg_children or []), copy("BG1", 9.585157, [])]


def cloud(pos, scale, drift, time):
    return {"name": "Cloud", "position": pos, "scale": [scale, scale, 1],
            "components": {"sprite": sprite("images/cloud.svg", [1.6, 0.8], -5)},
            "behaviours": [{"type": "IndicatorEffect", "fields": {"xAxis": drift, "yAxis": 0, "time": time}}]}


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


def emitter(name, pos, image, children=None, **settings):
    o = {"name": name, "position": pos, "components": {"particles": dict(image=image, **settings)}}
    if children:
        o["children"] = children
    return o


def story():
    objects = [{"name": "Story", "behaviours": [{"type": "Story_scene"}]}]
    # The rock scrolls with the road, so the tractor reaches it just as the scenery stops.
    rock = {"name": "Rock", "position": [3.95, -1.62, 0], "components": {"sprite": sprite("images/rock.svg", [1.1, 0.8], 8)}}
    objects += backgrounds("images/bg_story.svg", [rock])
    objects += [cloud([-2.6, 2.2, 0], 1.0, -0.8, 3), cloud([2.4, 1.9, 0], 0.75, 0.6, 4)]
    objects.append(tractor("Tracter", "images/tractor_body.svg", -7.6, -1.498949, 6, True))
    objects.append({"name": "Smoke", "position": [0.1, 0.2, 0],
                    "components": {"sprite": sprite("images/smoke_1.svg", [2.2, 2.2], 12),
                                   "animator": {"clips": [{"name": "billow", "fps": 7,
                                                           "frames": ["images/smoke_%d.svg" % i for i in range(1, 5)]}]}}})
    # The flicker is a child: the crash shows and hides "Flame" by its scale, which a punch on
    # "Flame" itself would keep resetting.
    objects.append({"name": "Flame", "position": [0.45, -0.75, 0],
                    "components": {"sprite": sprite("images/flame.svg", [1.1, 1.4], 11)},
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
    objects.append(button("Next_Buttton", [-1.679735, -3.7, 0], "images/btn_next.svg", 1.1, "Next_ButttonBtnAction", "Story"))
    objects.append(button("Back_button", [-4.15, 2.1, 0], "images/btn_back.svg", 0.8, "Back_buttonBtnAction", "Story"))
    objects.append(button("Previous_Button", [-3.25, 2.1, 0], "images/btn_previous.svg", 0.8, "Previous_ButtonbtnAction", "Story"))
    objects.append(button("Next_Button", [4.15, 2.1, 0], "images/btn_next.svg", 0.8, "Next_ButtonbtnAction", "Story"))
    return {"objects": objects}


def final():
    objects = [{"name": "Final", "behaviours": [{"type": "Final_Scene"}]}]
    objects += backgrounds("images/bg_final.svg")
    objects += [cloud([-3.0, 2.3, 0], 0.9, -0.6, 4), cloud([1.2, 2.0, 0], 0.7, 0.5, 5)]
    objects.append(tractor("CleanTractor", "images/tractor_clean.svg", -0.9, -1.498949, 6, False))
    objects.append(emitter("Particcles", [0, 3.0, 0], "images/confetti.svg", looping=True, duration=1, emissionRate=30,
                           lifetime=3.2, speed=0.6, direction=-90, spread=40, gravity=[0, -0.6, 0], spawnArea=[9.6, 0.2],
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
    for name, scene in (("story.json", story()), ("final.json", final())):
        with open(os.path.join(OUT, name), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
        print("wrote", name)
