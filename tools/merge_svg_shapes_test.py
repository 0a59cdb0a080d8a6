#!/usr/bin/env python3
"""The shape joiner on small pictures: what it joins, what it must leave apart, and the outlines it writes."""
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import merge_svg_shapes as m  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "merge_svg_shapes.py")
DEFS = ('<defs><linearGradient id="box"><stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/>'
        '</linearGradient><linearGradient id="user" gradientUnits="userSpaceOnUse" x1="0" x2="100">'
        '<stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/></linearGradient>'
        '<linearGradient id="inherits" href="#user"/></defs>\n')


def picture(body):
    return '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">\n' + DEFS + body + '</svg>\n'


def shapes_of(text):
    root = ET.fromstring(text)
    return [el for el in root.iter() if m.local(el.tag) in m.SHAPES]


A = '<circle cx="20" cy="20" r="10" fill="#f00"/>\n'          # touches B
B = '<circle cx="30" cy="20" r="10" fill="#f00"/>\n'
FAR = '<circle cx="80" cy="22" r="5" fill="#f00"/>\n'         # same rows as A, touches nothing
LOW = '<circle cx="80" cy="80" r="5" fill="#f00"/>\n'         # below A with a gap


class Joins(unittest.TestCase):
    def test_which_runs_become_one_shape(self):
        cases = [
            ("same fill, overlapping", A + B, 1),
            ("same fill, apart on the same rows", A + FAR, 1),
            ("apart, on other rows", A + LOW, 1),
            ("another paint painted between", A + '<rect x="0" y="0" width="5" height="5" fill="#00f"/>\n' + B, 3),
            ("other fill", A + B.replace("#f00", "#0f0"), 2),
            ("siblings only, not across groups", "<g>" + A + "</g><g>" + B + "</g>", 2),
            ("same group transform", '<g transform="scale(2)">' + A + B + "</g>", 1),
            ("element transforms differ", A + B.replace("/>", ' transform="scale(2)"/>'), 2),
            ("see-through and overlapping", (A + B).replace('"/>', '" fill-opacity="0.5"/>'), 2),
            ("see-through but apart", (A + FAR).replace('"/>', '" opacity="0.5"/>'), 1),
            ("even-odd and overlapping", (A + B).replace('"/>', '" fill-rule="evenodd"/>'), 2),
            ("even-odd but apart", (A + FAR).replace('"/>', '" fill-rule="evenodd"/>'), 1),
            ("stroke of the fill colour, overlapping", (A + B).replace('"/>', '" stroke="#f00" stroke-width="4"/>'), 1),
            ("stroke of another colour, overlapping", (A + B).replace('"/>', '" stroke="#000" stroke-width="4"/>'), 2),
            ("stroke reaches the other shape", (A + '<circle cx="36" cy="20" r="5" fill="#f00"/>\n').replace(
                '"/>', '" stroke="#000" stroke-width="3"/>'), 2),
            ("gradient on the bounding box, even apart", (A + FAR).replace("#f00", "url(#box)"), 2),
            ("gradient in user space", (A + B).replace("#f00", "url(#user)"), 1),
            ("gradient that takes its units from another", (A + B).replace("#f00", "url(#inherits)"), 1),
            ("ids may be referenced", (A + FAR).replace("<circle", '<circle id="x"', 1), 2),
            ("filters", (A + FAR).replace('"/>', '" filter="url(#f)"/>'), 2),
            ("clips", (A + FAR).replace('"/>', '" clip-path="url(#c)"/>'), 2),
            ("dashes", (A + FAR).replace('"/>', '" stroke="#000" stroke-dasharray="2 2"/>'), 2),
            ("empty circle stays", A + '<circle cx="22" cy="20" r="0" fill="#f00"/>\n', 2),
            ("path crossing itself, overlapping", A + '<path d="M10 10 L40 30 L40 10 L10 30 Z" fill="#f00"/>\n', 2),
            ("path winding the other way, overlapping a path",
             '<path d="M10 10 H30 V30 H10 Z" fill="#f00"/>\n<path d="M20 10 V30 H40 V10 Z" fill="#f00"/>\n', 2),
            ("paths winding the same way, overlapping",
             '<path d="M10 10 H30 V30 H10 Z" fill="#f00"/>\n<path d="M20 10 H40 V30 H20 Z" fill="#f00"/>\n', 1),
            ("rects, polygons and polylines", '<rect x="10" y="10" width="20" height="20" fill="#f00"/>\n'
             '<polygon points="15,15 40,15 40,25" fill="#f00"/>\n<polyline points="5 5 9 9 5 9" fill="#f00"/>\n', 1),
        ]
        for name, body, count in cases:
            with self.subTest(name):
                merged, before, after = m.merge_text(picture(body))
                self.assertEqual(after, count, merged)
                self.assertEqual(len(shapes_of(merged)), count)


class Outlines(unittest.TestCase):
    def test_outlines_written(self):
        cases = [
            # A circle beside a clockwise path goes clockwise too.
            ('<path d="M0 0 H10 V10 H0 Z" fill="#f00"/>\n<circle cx="10" cy="5" r="5" fill="#f00"/>\n',
             "M0 0 H10 V10 H0 Z M15 5 A5 5 0 1 1 5 5 A5 5 0 1 1 15 5 Z"),
            # ... and anticlockwise beside an anticlockwise one, or the overlap would be a hole.
            ('<path d="M0 0 V10 H10 V0 Z" fill="#f00"/>\n<circle cx="10" cy="5" r="5" fill="#f00"/>\n',
             "M0 0 V10 H10 V0 Z M15 5 A5 5 0 1 0 5 5 A5 5 0 1 0 15 5 Z"),
            ('<path d="M0 0 V10 H10 V0 Z" fill="#f00"/>\n<rect x="5" y="2" width="10" height="4" fill="#f00"/>\n',
             "M0 0 V10 H10 V0 Z M5 2 V6 H15 V2 Z"),
            ('<rect x="0" y="0" width="10" height="10" rx="2" fill="#f00"/>\n'
             '<ellipse cx="12" cy="5" rx="4" ry="2.5" fill="#f00"/>\n',
             "M2 0 H8 A2 2 0 0 1 10 2 V8 A2 2 0 0 1 8 10 H2 A2 2 0 0 1 0 8 V2 A2 2 0 0 1 2 0 Z "
             "M16 5 A4 2.5 0 1 1 8 5 A4 2.5 0 1 1 16 5 Z"),
            # A lower-case first moveto is absolute; after another outline it must say so.
            ('<rect x="0" y="0" width="10" height="10" fill="#f00"/>\n<path d="m5 5 10 0 0 3z" fill="#f00"/>\n',
             "M0 0 H10 V10 H0 Z M5 5 l10 0 0 3 z"),
            ('<polygon points="0,0 10,0 10,10" fill="#f00"/>\n<polyline points="2 2 12 2 12 8" fill="#f00"/>\n',
             "M0 0 L10 0 L10 10 Z M2 2 L12 2 L12 8"),
            ('<path d="M0 0 a1 1 0 011 1 q2 2 3 0t2 0 Z" fill="#f00"/>\n<circle cx="90" cy="1" r="1" fill="#f00"/>\n',
             "M0 0 a1 1 0 0 1 1 1 q2 2 3 0 t2 0 Z M91 1 A1 1 0 1 1 89 1 A1 1 0 1 1 91 1 Z"),
        ]
        for body, d in cases:
            with self.subTest(body):
                merged, _, after = m.merge_text(picture(body))
                self.assertEqual(after, 1, merged)
                self.assertEqual(shapes_of(merged)[0].get("d"), d)

    def test_paint_and_the_rest_of_the_picture_kept(self):
        body = ('<!-- sun -->\n<g opacity="0.5">\n' + A.replace('"/>', '" stroke="#f00" stroke-width="2"/>') +
                B.replace('"/>', '" stroke="#f00" stroke-width="2"/>') + "</g>\n<text x=\"1\">a &amp; b</text>\n")
        merged, before, after = m.merge_text(picture(body))
        self.assertEqual((before, after), (2, 1))
        self.assertIn("<!-- sun -->", merged)
        self.assertIn("<text x=\"1\">a &amp; b</text>", merged)
        self.assertIn('<g opacity="0.5">\n<path d="M30 20 ', merged)
        self.assertIn('fill="#f00" stroke="#f00" stroke-width="2"/>\n</g>', merged)
        self.assertTrue(merged.startswith('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">'))
        # Joined once, nothing is left to join.
        self.assertEqual(m.merge_text(merged)[0], merged)


class Files(unittest.TestCase):
    def test_rewrites_in_place_and_names_a_broken_file(self):
        with tempfile.TemporaryDirectory() as d:
            good, bad = os.path.join(d, "good.svg"), os.path.join(d, "bad.svg")
            with open(good, "w") as f:
                f.write(picture(A + B))
            with open(bad, "w") as f:
                f.write("<svg>\n<circle>\n</svg>\n")
            done = subprocess.run([sys.executable, SCRIPT, "--check", good], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0)
            self.assertIn("2 shapes -> 1", done.stdout)
            with open(good) as f:
                self.assertEqual(len(shapes_of(f.read())), 2)
            done = subprocess.run([sys.executable, SCRIPT, good], capture_output=True, text=True)
            with open(good) as f:
                self.assertEqual(len(shapes_of(f.read())), 1)
            done = subprocess.run([sys.executable, SCRIPT, bad], capture_output=True, text=True)
            self.assertEqual(done.returncode, 1)
            self.assertIn("bad.svg", done.stderr)
            self.assertIn("line 3", done.stderr)


if __name__ == "__main__":
    unittest.main()
