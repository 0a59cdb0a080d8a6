#!/usr/bin/env python3
"""The module check on small trees: what it lets through and what it stops, with the place."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "module_graph.py")

# engine/core at the bottom, engine/task on it, the game on both.
BASE_FILES = {
    "engine/core/log.h": "",
    "engine/task/task.h": '#include "engine/core/log.h"\n',
    "game/thing.cpp": '#include "engine/task/task.h"\n#include "engine/core/log.h"\n',
}
BASE_TARGETS = ["core|engine/core|", "task|engine/task|core", "game|game|core,task"]


def write_tree(root, files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w") as f:
            f.write(text)


def run(files, targets):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        declared = os.path.join(root, "modules.txt")
        with open(declared, "w") as f:
            f.write("\n".join(targets) + "\n")
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--check", declared],
                              capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr


class Check(unittest.TestCase):
    def test_faults_fail_naming_the_place(self):
        cases = [
            # (what, files changed, targets, text the error must hold)
            ("an include its target does not link",
             {"engine/core/log.h": '\n#include "engine/task/task.h"\n'}, BASE_TARGETS,
             "engine/core/log.h:2: engine/core (core) includes engine/task (task), which core does not link"),
            ("targets that link each other",
             {}, ["core|engine/core|task", "task|engine/task|core", "game|game|core,task"],
             "the targets core task link each other in a cycle"),
            ("a folder with no target",
             {"engine/fx/particles.h": ""}, BASE_TARGETS, "engine/fx has no target"),
            ("a folder in two targets",
             {}, BASE_TARGETS + ["other|engine/task|"], "engine/task is in two targets, task and other"),
            ("an engine file that includes the game",
             {"engine/task/task.cpp": '#include "game/thing.h"\n'}, BASE_TARGETS,
             "engine/task/task.cpp:1: engine/task (task) includes game (game), which task does not link"),
        ]
        for what, changed, targets, message in cases:
            with self.subTest(what):
                code, _, errors = run({**BASE_FILES, **changed}, targets)
                self.assertEqual(code, 1)
                self.assertIn(message, errors)

    def test_a_declared_graph_that_matches_passes(self):
        code, out, errors = run(BASE_FILES, BASE_TARGETS)
        self.assertEqual((code, errors), (0, ""))
        self.assertIn("task [engine/task] -> core", out)

    def test_a_group_is_named_and_a_folder_out_of_its_cycle_is_told(self):
        files = {
            **BASE_FILES,
            "engine/scene/world.h": '#include "engine/gfx/draw.h"\n#include "engine/audio/mix.h"\n',
            "engine/gfx/draw.h": '#include "engine/scene/world.h"\n',
            "engine/audio/mix.h": '#include "engine/core/log.h"\n',
        }
        targets = BASE_TARGETS + ["knot|engine/audio,engine/gfx,engine/scene|core"]
        code, out, errors = run(files, targets)
        self.assertEqual((code, errors), (0, ""))
        self.assertIn("knot is a group of modules still in a cycle: engine/gfx engine/scene", out)
        self.assertIn("knot: engine/audio no longer in a cycle", out)


class Print(unittest.TestCase):
    def test_files_lists_every_include_inside_a_cycle_and_none_outside(self):
        files = {
            **BASE_FILES,
            "engine/scene/world.h": '#include "engine/core/log.h"\n#include "engine/gfx/draw.h"\n',
            "engine/scene/world.cpp": '#include "engine/gfx/draw.h"\n',
            "engine/gfx/draw.h": '#include "engine/scene/world.h"\n',
        }
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, files)
            done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--files"],
                                  capture_output=True, text=True)
        self.assertEqual(done.returncode, 0)
        lines = done.stdout.splitlines()
        at = lines.index("cycle: engine/gfx engine/scene")
        self.assertEqual(lines[at + 1:at + 4], [
            "  engine/gfx -> engine/scene: engine/gfx/draw.h:1",
            "  engine/scene -> engine/gfx: engine/scene/world.cpp:1",
            "  engine/scene -> engine/gfx: engine/scene/world.h:2",
        ])
        self.assertEqual(len(lines), at + 4)  # the include of core is out of the cycle


if __name__ == "__main__":
    unittest.main()
