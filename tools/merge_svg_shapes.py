#!/usr/bin/env python3
"""Rewrites an SVG so that runs of consecutive sibling shapes painted alike become one <path>.

The picture rasteriser walks every scanline of the whole picture once per shape, so a background
drawn from two thousand little circles costs two thousand picture-sized passes although it covers
the same area as a handful of paths. Joining the outlines of shapes that paint the same way keeps
the pixels and drops the passes.

A shape joins the run before it only when the result paints what the shapes painted one by one:
  - all attributes besides the geometry are equal (same fill, stroke, opacity, fill rule, transform),
    and the shapes are siblings (same parent group);
  - no id, style, filter, clip-path, mask, marker, dashes or child elements, and no gradient or
    pattern measured on the object's bounding box (joining would change the box and the colours);
  - either its bounding box (grown by the stroke) touches no shape already in the run, or the paint
    is opaque and one colour (fill and stroke alike), so overlaps look the same painted once, and
    under the nonzero rule every outline that overlaps winds the same way (circles, ellipses and
    rectangles are written in whichever direction the run needs; a path whose subpaths cross
    themselves or wind both ways only joins shapes it does not touch).
Only anti-aliased edges where joined shapes overlap can change, by a little.

  merge_svg_shapes.py FILE...          rewrite the files in place
  merge_svg_shapes.py --check FILE...  print shape counts before/after, write nothing
"""
import io
import math
import re
import sys
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"
SHAPES = {"rect", "circle", "ellipse", "polygon", "polyline", "path"}
GEOMETRY = {
    "rect": ("x", "y", "width", "height", "rx", "ry"),
    "circle": ("cx", "cy", "r"),
    "ellipse": ("cx", "cy", "rx", "ry"),
    "polygon": ("points",),
    "polyline": ("points",),
    "path": ("d",),
}
# Attributes whose effect depends on the single element, or on where its outline starts and ends.
BLOCKING = {"id", "style", "class", "filter", "clip-path", "mask", "marker", "marker-start", "marker-mid",
            "marker-end", "pathLength"}
INHERITED = ("fill", "fill-opacity", "fill-rule", "stroke", "stroke-opacity", "stroke-width",
             "stroke-dasharray", "stroke-miterlimit", "marker", "marker-start", "marker-mid", "marker-end")
NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
HEX_COLOUR = re.compile(r"#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$")
ARG_COUNT = {"m": 2, "l": 2, "h": 1, "v": 1, "c": 6, "s": 4, "q": 4, "t": 2, "a": 7, "z": 0}


class Unmergeable(Exception):
    pass


def local(tag):
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else None


def num(text):
    text = text.strip()
    if not NUMBER.fullmatch(text):
        raise Unmergeable("not a plain number: %r" % text)
    return float(text)


def fmt(v):
    s = ("%.6f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def parse_path(d):
    """[(command letter, [number strings])], one entry per command with its own arguments."""
    out, i, n = [], 0, len(d)
    cmd = None
    while True:
        while i < n and (d[i].isspace() or d[i] == ","):
            i += 1
        if i >= n:
            break
        c = d[i]
        if c.isalpha():
            if c.lower() not in ARG_COUNT:
                raise Unmergeable("unknown path command %r" % c)
            cmd = c
            i += 1
            if c in "zZ":
                out.append((c, []))
                cmd = None
                continue
        elif cmd is None:
            raise Unmergeable("path data without a command")
        args = []
        for k in range(ARG_COUNT[cmd.lower()]):
            while i < n and (d[i].isspace() or d[i] == ","):
                i += 1
            if cmd.lower() == "a" and k in (3, 4):
                if i < n and d[i] in "01":
                    args.append(d[i])
                    i += 1
                    continue
                raise Unmergeable("bad arc flag in path")
            m = NUMBER.match(d, i)
            if not m:
                raise Unmergeable("path arguments missing")
            args.append(m.group())
            i = m.end()
        out.append((cmd, args))
        # A moveto's further pairs are linetos of the same kind.
        if cmd == "m":
            cmd = "l"
        elif cmd == "M":
            cmd = "L"
    if not out or out[0][0] not in "mM":
        raise Unmergeable("path does not start with a moveto")
    return out


def path_text(cmds):
    first, rest = cmds[0], cmds[1:]
    # The first moveto of a path is absolute even when written in lower case; joined after another
    # outline it would not be.
    parts = ["M" + " ".join(first[1])]
    prev = "M"
    for c, args in rest:
        if c == prev and c not in "mMzZ":
            parts.append(" ".join(args))
        else:
            parts.append(c + " ".join(args))
        prev = {"m": "l", "M": "L"}.get(c, c)
    return " ".join(parts)


def walk_path(cmds, flatten_steps=None):
    """Absolute points: (bbox, subpaths as point lists or None when an arc makes them unknown)."""
    xs, ys = [], []
    subs, cur = [], None
    x = y = sx = sy = 0.0
    lastc = None  # last control point for S/T
    known = True
    for c, a in cmds:
        v = [float(t) for t in a]
        rel = c.islower()
        C = c.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        pts = []
        if C == "M":
            x, y = v[0] + ox, v[1] + oy
            sx, sy = x, y
            cur = [(x, y)]
            subs.append(cur)
            lastc = None
        elif C == "Z":
            x, y = sx, sy
            if cur is not None:
                cur.append((x, y))
            cur = [(x, y)]
            subs.append(cur)
            lastc = None
            continue
        elif C in "LHV":
            if C == "L":
                nx, ny = v[0] + ox, v[1] + oy
            elif C == "H":
                nx, ny = v[0] + (x if rel else 0.0), y
            else:
                nx, ny = x, v[0] + (y if rel else 0.0)
            pts = [(nx, ny)]
            x, y = nx, ny
            lastc = None
        elif C in "CSQT":
            if C == "C":
                p1 = (v[0] + ox, v[1] + oy)
                p2 = (v[2] + ox, v[3] + oy)
                p3 = (v[4] + ox, v[5] + oy)
                ctrl = [p1, p2]
            elif C == "S":
                p1 = (2 * x - lastc[0], 2 * y - lastc[1]) if lastc and lastc[2] == "c" else (x, y)
                p2 = (v[0] + ox, v[1] + oy)
                p3 = (v[2] + ox, v[3] + oy)
                ctrl = [p1, p2]
            elif C == "Q":
                q = (v[0] + ox, v[1] + oy)
                p3 = (v[2] + ox, v[3] + oy)
                ctrl = [q]
            else:
                q = (2 * x - lastc[0], 2 * y - lastc[1]) if lastc and lastc[2] == "q" else (x, y)
                p3 = (v[0] + ox, v[1] + oy)
                ctrl = [q]
            xs.extend(p[0] for p in ctrl)
            ys.extend(p[1] for p in ctrl)
            steps = flatten_steps or 1
            p0 = (x, y)
            for k in range(1, steps + 1):
                t = k / steps
                u = 1 - t
                if len(ctrl) == 2:
                    px = u * u * u * p0[0] + 3 * u * u * t * ctrl[0][0] + 3 * u * t * t * ctrl[1][0] + t * t * t * p3[0]
                    py = u * u * u * p0[1] + 3 * u * u * t * ctrl[0][1] + 3 * u * t * t * ctrl[1][1] + t * t * t * p3[1]
                else:
                    px = u * u * p0[0] + 2 * u * t * ctrl[0][0] + t * t * p3[0]
                    py = u * u * p0[1] + 2 * u * t * ctrl[0][1] + t * t * p3[1]
                pts.append((px, py))
            last_ctrl = ctrl[-1]
            x, y = p3
            lastc = (last_ctrl[0], last_ctrl[1], "c" if len(ctrl) == 2 else "q")
        elif C == "A":
            nx, ny = v[5] + ox, v[6] + oy
            # Every point of the arc lies within reach of its start: twice the larger radius, or
            # the chord when the radii are too small and get scaled up to it.
            reach = max(2 * max(abs(v[0]), abs(v[1])), math.hypot(nx - x, ny - y))
            xs.extend((x - reach, x + reach))
            ys.extend((y - reach, y + reach))
            known = False
            pts = [(nx, ny)]
            x, y = nx, ny
            lastc = None
        if cur is None:
            cur = [(x, y)]
            subs.append(cur)
        cur.extend(pts)
        xs.extend(p[0] for p in pts)
        ys.extend(p[1] for p in pts)
    for p in subs:
        if p:
            xs.append(p[0][0])
            ys.append(p[0][1])
    bbox = (min(xs), min(ys), max(xs), max(ys))
    return bbox, ([s for s in subs if len(s) > 1] if known else None)


def signed_area(pts):
    s = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        s += x0 * y1 - x1 * y0
    return s / 2


def _cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def _segments_meet(p1, p2, p3, p4):
    d1, d2 = _cross(p3, p4, p1), _cross(p3, p4, p2)
    d3, d4 = _cross(p1, p2, p3), _cross(p1, p2, p4)
    if ((d1 > 0) != (d2 > 0)) and ((d3 > 0) != (d4 > 0)) and d1 and d2 and d3 and d4:
        return True

    def on(p, q, r):
        return min(p[0], q[0]) <= r[0] <= max(p[0], q[0]) and min(p[1], q[1]) <= r[1] <= max(p[1], q[1])
    return ((d1 == 0 and on(p3, p4, p1)) or (d2 == 0 and on(p3, p4, p2)) or
            (d3 == 0 and on(p1, p2, p3)) or (d4 == 0 and on(p1, p2, p4)))


def is_simple(pts):
    ring = [p for i, p in enumerate(pts) if i == 0 or p != pts[i - 1]]
    if len(ring) > 1 and ring[0] == ring[-1]:
        ring.pop()
    n = len(ring)
    if n < 3:
        return False
    segs = [(ring[i], ring[(i + 1) % n]) for i in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            if j == i + 1 or (i == 0 and j == n - 1):
                continue
            if _segments_meet(segs[i][0], segs[i][1], segs[j][0], segs[j][1]):
                return False
    return True


def winding_sign(subpaths):
    """+1 or -1 when every subpath is a simple ring and all wind the same way, else 0."""
    sign = 0
    for pts in subpaths:
        if len(pts) > 400 or not is_simple(pts):
            return 0
        a = signed_area(pts)
        if abs(a) < 1e-9:
            return 0
        s = 1 if a > 0 else -1
        if sign and s != sign:
            return 0
        sign = s
    return sign


class Shape:
    """One shape's outline in both winding directions where it can choose, its box and its winding."""

    def __init__(self, el, inherited, gradients):
        tag = local(el.tag)
        if len(el) or (el.text and el.text.strip()):
            raise Unmergeable("has children")
        attrs = dict(el.attrib)
        for name in attrs:
            if name.startswith("{") or name in BLOCKING:
                raise Unmergeable("attribute %s" % name)
        self.key = (tuple((k, v) for k, v in attrs.items() if k not in GEOMETRY[tag]),)
        self.order = [k for k in attrs if k not in GEOMETRY[tag]]
        eff = dict(inherited)
        eff.update({k: v for k, v in attrs.items() if k in INHERITED or k == "opacity"})
        dash = eff.get("stroke-dasharray", "none").strip()
        if dash != "none":
            raise Unmergeable("dashed stroke")
        for name in ("marker", "marker-start", "marker-mid", "marker-end"):
            if eff.get(name, "none").strip() != "none":
                raise Unmergeable("markers")
        fill = eff.get("fill", "black").strip()
        stroke = eff.get("stroke", "none").strip()
        stroke_w = num(eff.get("stroke-width", "1")) if stroke != "none" else 0.0
        if stroke_w <= 0:
            stroke = "none"
        for paint in (fill, stroke):
            if paint.startswith("url("):
                if not gradients.user_space(paint):
                    raise Unmergeable("paint measured on the bounding box")
        self.solid = {}
        opaque_fill = fill == "none" or (self._opaque(fill, gradients) and
                                           num(eff.get("fill-opacity", "1")) >= 1)
        if stroke == "none":
            same_stroke = True
        else:
            same_stroke = (self._opaque(stroke, gradients) and num(eff.get("stroke-opacity", "1")) >= 1 and
                           (fill == "none" or stroke == fill))
        # Overlaps paint the same once as twice only when everything painted is one opaque paint.
        self.union_paint = (opaque_fill and same_stroke and num(eff.get("opacity", "1")) >= 1 and
                            not (fill == "none" and stroke == "none"))
        self.fills = fill != "none"
        self.nonzero = eff.get("fill-rule", "nonzero").strip() == "nonzero"
        miter = num(eff.get("stroke-miterlimit", "4")) if stroke != "none" else 0.0
        self.margin = stroke_w * max(1.0, miter) / 2 + stroke_w + 1.0 if stroke != "none" else 1.0
        self._outline(tag, attrs)
        if self.degenerate:
            raise Unmergeable("empty shape")

    @staticmethod
    def _opaque(paint, gradients):
        if HEX_COLOUR.match(paint):
            return True
        if paint.startswith("url("):
            return gradients.opaque(paint)
        return False

    def _outline(self, tag, a):
        self.degenerate = False
        if tag == "rect":
            x, y = num(a.get("x", "0")), num(a.get("y", "0"))
            w, h = num(a.get("width", "0")), num(a.get("height", "0"))
            rx, ry = a.get("rx"), a.get("ry")
            if rx is None and ry is None:
                rx = ry = 0.0
            else:
                rx_text = rx if rx is not None else ry
                ry_text = ry if ry is not None else rx
                rx, ry = num(rx_text), num(ry_text)
            rx, ry = min(max(rx, 0.0), w / 2), min(max(ry, 0.0), h / 2)
            if w <= 0 or h <= 0:
                self.degenerate = True
                return
            self.bbox = (x, y, x + w, y + h)
            X, Y, W, H = fmt(x), fmt(y), fmt(x + w), fmt(y + h)
            if rx == 0 or ry == 0:
                self.d = {1: "M%s %s H%s V%s H%s Z" % (X, Y, W, H, X),
                          -1: "M%s %s V%s H%s V%s Z" % (X, Y, H, W, Y)}
            else:
                r = "%s %s 0 0 " % (fmt(rx), fmt(ry))
                xl, xr, yt, yb = fmt(x + rx), fmt(x + w - rx), fmt(y + ry), fmt(y + h - ry)
                self.d = {1: "M%s %s H%s A%s1 %s %s V%s A%s1 %s %s H%s A%s1 %s %s V%s A%s1 %s %s Z" % (
                              xl, Y, xr, r, W, yt, yb, r, xr, H, xl, r, X, yb, yt, r, xl, Y),
                          -1: "M%s %s A%s0 %s %s V%s A%s0 %s %s H%s A%s0 %s %s V%s A%s0 %s %s Z" % (
                              xl, Y, r, X, yt, yb, r, xl, H, xr, r, W, yb, yt, r, xr, Y)}
            self.sign = 0
        elif tag in ("circle", "ellipse"):
            cx, cy = num(a.get("cx", "0")), num(a.get("cy", "0"))
            if tag == "circle":
                rx = ry = num(a.get("r", "0"))
            else:
                rx, ry = num(a.get("rx", "0")), num(a.get("ry", "0"))
            if rx <= 0 or ry <= 0:
                self.degenerate = True
                return
            self.bbox = (cx - rx, cy - ry, cx + rx, cy + ry)
            r = "%s %s 0 1 " % (fmt(rx), fmt(ry))
            right, left, cyt = fmt(cx + rx), fmt(cx - rx), fmt(cy)
            self.d = {s: "M%s %s A%s%d %s %s A%s%d %s %s Z" % (right, cyt, r, f, left, cyt, r, f, right, cyt)
                      for s, f in ((1, 1), (-1, 0))}
            self.sign = 0
        elif tag in ("polygon", "polyline"):
            vals = [num(t) for t in NUMBER.findall(a.get("points", ""))]
            if len(vals) < 4 or len(vals) % 2:
                raise Unmergeable("bad points")
            pts = list(zip(vals[0::2], vals[1::2]))
            text = "M" + " L".join("%s %s" % (fmt(px), fmt(py)) for px, py in pts)
            if tag == "polygon":
                text += " Z"
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            self.bbox = (min(xs), min(ys), max(xs), max(ys))
            self.d = {None: text}
            self.sign = winding_sign([pts])
        else:
            cmds = parse_path(a.get("d", ""))
            bbox, subs = walk_path(cmds, flatten_steps=8)
            self.bbox = bbox
            self.d = {None: path_text(cmds)}
            self.sign = winding_sign(subs) if subs else 0
            if subs is not None and not subs:
                self.degenerate = True

    def grown(self):
        m = self.margin
        return (self.bbox[0] - m, self.bbox[1] - m, self.bbox[2] + m, self.bbox[3] + m)


def boxes_meet(a, b):
    return a[0] <= b[2] and b[0] <= a[2] and a[1] <= b[3] and b[1] <= a[3]


class Gradients:
    def __init__(self, root):
        self.by_id = {el.get("id"): el for el in root.iter() if el.get("id")}

    def _find(self, paint):
        m = re.fullmatch(r"url\(\s*#([^)\s]+)\s*\)", paint)
        return self.by_id.get(m.group(1)) if m else None

    def user_space(self, paint):
        el, seen = self._find(paint), set()
        if el is None or local(el.tag) not in ("linearGradient", "radialGradient", "pattern"):
            return False
        units_attr = "patternUnits" if local(el.tag) == "pattern" else "gradientUnits"
        while el is not None and id(el) not in seen:
            seen.add(id(el))
            if local(el.tag) == "pattern" and el.get("patternContentUnits", "userSpaceOnUse") != "userSpaceOnUse":
                return False
            units = el.get(units_attr)
            if units is not None:
                return units == "userSpaceOnUse"
            href = el.get("href") or el.get("{http://www.w3.org/1999/xlink}href")
            el = self.by_id.get(href[1:]) if href and href.startswith("#") else None
        return False

    def opaque(self, paint):
        el, seen = self._find(paint), set()
        stops = []
        # A gradient without stops of its own takes those of the one it refers to.
        while el is not None and id(el) not in seen and local(el.tag) != "pattern":
            seen.add(id(el))
            stops = [s for s in el if local(s.tag) == "stop"]
            if stops:
                break
            href = el.get("href") or el.get("{http://www.w3.org/1999/xlink}href")
            el = self.by_id.get(href[1:]) if href and href.startswith("#") else None
        if not stops:
            return False
        for s in stops:
            if s.get("style") or not HEX_COLOUR.match(s.get("stop-color", "#000").strip()):
                return False
            if num(s.get("stop-opacity", "1")) < 1:
                return False
        return True


class Run:
    def __init__(self, el, shape):
        self.els, self.shapes, self.signs = [el], [shape], [shape.sign or 1]

    def accepts(self, shape):
        if shape.key != self.shapes[0].key:
            return None
        box = shape.grown()
        touched = [i for i, s in enumerate(self.shapes) if boxes_meet(box, s.grown())]
        if not touched:
            return shape.sign or 1
        if not shape.union_paint:
            return None
        if not shape.fills:
            return shape.sign or 1
        if not shape.nonzero:
            return None
        choices = [shape.sign] if shape.sign else ([1, -1] if not None in shape.d else [])
        for s in choices:
            if all(self._fixed(i) and self.signs[i] == s for i in touched):
                return s
        return None

    def _fixed(self, i):
        # A member whose winding is unknown may only ever be joined by shapes it does not touch.
        return self.shapes[i].sign != 0 or None not in self.shapes[i].d

    def add(self, el, shape, sign):
        self.els.append(el)
        self.shapes.append(shape)
        self.signs.append(sign)

    def element(self):
        first = self.els[0]
        parts = []
        for shape, sign in zip(self.shapes, self.signs):
            parts.append(shape.d.get(sign, shape.d.get(None)) if None not in shape.d else shape.d[None])
        el = ET.Element("{%s}path" % SVG_NS)
        el.set("d", " ".join(parts))
        for k in self.shapes[0].order:
            el.set(k, first.get(k))
        el.tail = self.els[-1].tail
        return el


def merge_children(parent, inherited, gradients, stats):
    eff = dict(inherited)
    if parent.get("style"):
        eff["__style"] = "1"
    for k in INHERITED:
        if parent.get(k) is not None:
            eff[k] = parent.get(k)
    new, run = [], None

    def flush():
        if run is None:
            return
        new.append(run.els[0] if len(run.els) == 1 else run.element())

    for child in list(parent):
        tag = local(child.tag)
        shape = None
        if tag in SHAPES and "__style" not in eff:
            stats[0] += 1
            try:
                shape = Shape(child, eff, gradients)
            except (Unmergeable, ValueError):
                shape = None
        elif tag is not None:
            merge_children(child, eff, gradients, stats)
        sign = run.accepts(shape) if (run is not None and shape is not None) else None
        if sign is not None:
            run.add(child, shape, sign)
            continue
        flush()
        run = None
        if shape is not None:
            run = Run(child, shape)
        else:
            new.append(child)
    flush()
    for child in list(parent):
        parent.remove(child)
    parent.extend(new)


def count_shapes(root):
    return sum(1 for el in root.iter() if local(el.tag) in SHAPES)


def _escape(text, attr=False):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return text.replace('"', "&quot;") if attr else text


def serialise(root, namespaces, head):
    prefix = {uri: p for p, uri in namespaces}
    out = io.StringIO()
    out.write(head)

    def name(qname):
        if qname.startswith("{"):
            uri, loc = qname[1:].split("}", 1)
            p = "" if uri == SVG_NS else prefix.get(uri, "")
            return p + ":" + loc if p else loc
        return qname

    def write(el, is_root):
        if el.tag is ET.Comment:
            out.write("<!--%s-->" % el.text)
        else:
            out.write("<" + name(el.tag))
            if is_root:
                for p, uri in namespaces:
                    out.write(' xmlns%s="%s"' % (":" + p if p else "", _escape(uri, True)))
            for k, v in el.attrib.items():
                out.write(' %s="%s"' % (name(k), _escape(v, True)))
            if len(el) or el.text:
                out.write(">")
                if el.text:
                    out.write(_escape(el.text))
                for c in el:
                    write(c, False)
                out.write("</%s>" % name(el.tag))
            else:
                out.write("/>")
        if el.tail and not is_root:
            out.write(_escape(el.tail))

    write(root, True)
    return out.getvalue()


def merge_text(text):
    """The SVG text with its alike consecutive shapes joined, and the shape counts before and after."""
    namespaces = []
    for _, ns in ET.iterparse(io.StringIO(text), events=("start-ns",)):
        namespaces.append(ns)
    root = ET.fromstring(text, parser=ET.XMLParser(target=ET.TreeBuilder(insert_comments=True)))
    start = text.find("<svg")
    head = text[:start] if start > 0 else ""
    if any(local(el.tag) == "style" for el in root.iter()):
        return text, count_shapes(root), count_shapes(root)
    before = count_shapes(root)
    merge_children(root, {}, Gradients(root), [0])
    tail = text[text.rfind(">") + 1:]
    return serialise(root, namespaces, head) + tail, before, count_shapes(root)


def main(argv):
    check = "--check" in argv
    files = [a for a in argv if a != "--check"]
    if not files:
        print(__doc__.strip().splitlines()[-2].strip(), file=sys.stderr)
        return 2
    for path in files:
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            merged, before, after = merge_text(text)
        except (OSError, ET.ParseError) as e:
            print("merge_svg_shapes: %s: %s" % (path, e), file=sys.stderr)
            return 1
        print("%s: %d shapes -> %d" % (path, before, after))
        if not check and merged != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(merged)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
