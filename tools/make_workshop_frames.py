#!/usr/bin/env python3
"""Writes the workshop's animation frames from its drawn art: the front tyre going from flat to
round, the air pump's handle going down, the oil bar filling, the faintly dusty tractor the wash
starts from and bath time's dull one. Run it after changing wheel_front.svg, air_pump.svg, the bar,
tractor_clean.svg or tractor_dirty.svg; the frames are committed."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "assets", "images")


def read(name):
    with open(os.path.join(IMAGES, name)) as f:
        return f.read()


def write(name, text):
    with open(os.path.join(IMAGES, name), "w") as f:
        f.write(text)


def body(svg):
    """Everything between the root element's tags."""
    return svg[svg.index(">", svg.index("<svg")) + 1:svg.rindex("</svg>")]


def tyre_frames():
    # A flat tyre sags onto the ground and bulges sideways; pumping brings it back to round.
    inner = body(read("wheel_front.svg"))
    squash = [0.72, 0.79, 0.86, 0.93, 1.0]
    for i, sy in enumerate(squash):
        sx = 1 + (1 - sy) * 0.35
        g = '<g transform="translate(64 128) scale(%.3f %.3f) translate(-64 -128)">%s</g>' % (sx, sy, inner)
        write("tyre_%d.svg" % i,
              '<svg xmlns="http://www.w3.org/2000/svg" viewBox="-12 0 152 128" width="152" height="128">%s</svg>\n' % g)


def pump_frames():
    # The rod and the T-handle slide down into the barrel, which is drawn after them.
    lines = read("air_pump.svg").splitlines()
    head = lines[0]
    handle_start = next(i for i, l in enumerate(lines) if 'M64 40 L76 40' in l)
    barrel_start = next(i for i, l in enumerate(lines) if 'M46 80 Q46 66' in l)
    before, handle, after = lines[1:handle_start], lines[handle_start:barrel_start], lines[barrel_start:-1]
    for i, drop in enumerate([0, 14, 28]):
        g = ['<g transform="translate(0 %d)">' % drop] + handle + ['</g>']
        write("air_pump_%d.svg" % i, "\n".join([head] + before + g + after + ["</svg>", ""]))


def bar_frames(steps=14):
    # The frame of the bar, and a fill that grows from the left: one drawing per second of pouring.
    frame = body(read("loadbar_frame.svg"))
    fill_defs = re.search(r"<defs>.*?</defs>", read("loadbar_fill.svg"), re.S).group(0)
    for k in range(steps + 1):
        w = 452.0 * k / steps
        fill = ""
        if w > 0:
            rx = min(26.0, w / 2)
            fill = ('<rect x="14" y="14" width="%.1f" height="52" rx="%.1f" fill="url(#lf)"/>' % (w, rx) +
                    ('<rect x="30" y="20" width="%.1f" height="12" rx="6" fill="#ffffff" opacity="0.45"/>' % (w - 32)
                     if w > 44 else ""))
        write("loadbar_%02d.svg" % k,
              '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 480 80" width="480" height="80">\n%s\n%s\n%s\n</svg>\n'
              % (fill_defs, frame.strip(), fill))


# The splats, the smears along the sill and the painted crack of the bath's muddy tractor.
SPLAT_FILLS = ("#6b4423", "#5a3a1e", "#7a5530", "#8a6a48", "#8a5a30", "#94693d", "#a38461")
SPLAT_STROKES = ("#f3d2c4", "#8b6b4a", "#7a5a3a")


def dull_tractor():
    # Bath time's tractor is dull all over without splats of its own, so the mud spots the scene
    # puts on are the only mud. The crack is the workshop scene's own "Cracks".
    lines = read("tractor_dirty.svg").splitlines()
    keep = []
    for line in lines:
        crack = 'd="M250 170 L268 182' in line
        if crack or any('fill="%s"' % c in line for c in SPLAT_FILLS) or any('stroke="%s"' % c in line for c in SPLAT_STROKES):
            continue
        keep.append(line)
    write("tractor_dull.svg", "\n".join(keep) + "\n")


DUST = (176, 150, 112)  # the garage's dust, a dry tan
DUST_SHARE = 0.28       # how far each colour goes towards it: faint, the red still plainly red


def dusty_tractor(clean="tractor_clean.svg", out="tractor_dusty.svg"):
    # The workshop's tractor outside the sill is the clean one under a faint dust, so only the mud
    # on the sill, inside the wash window, looks like the thing to rub; the towel brings the shine.
    # Each coat of paint (tools/make_tractor_coats.py) gets its own from its clean art.
    def dusty(m):
        c = m.group(1)
        if len(c) == 3:
            c = "".join(ch * 2 for ch in c)
        rgb = [int(c[i:i + 2], 16) for i in (0, 2, 4)]
        mixed = [round(v + (d - v) * DUST_SHARE) for v, d in zip(rgb, DUST)]
        return "#%02x%02x%02x" % tuple(mixed)
    # Dust takes the gloss: the white highlights, glints and sparkles of the clean art go.
    lines = [line for line in read(clean).splitlines()
             if not ('"#ffffff"' in line and ("opacity=" in line or ' r="3"' in line))]
    write(out, re.sub(r"#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b", dusty, "\n".join(lines)) + "\n")


if __name__ == "__main__":
    dull_tractor()
    dusty_tractor()
    tyre_frames()
    pump_frames()
    bar_frames()
    print("wrote the dusty tractor and the tyre, pump and oil bar frames")
