#!/usr/bin/env python3
"""Finishes the web page around the linked game: the loading screen's pictures, the home-screen
icons drawn from the game's tractor, the app manifest, the offline worker, and a gzipped copy of
each file for the server to send as it is. The page and the worker get one table of the files:
their sizes (for the loading bar), their SHA-256 (the worker keeps no file that differs from the
build) and a version made of all of them, which names the worker's cache.

Usage: pack_page.py WEB_SOURCE_DIR IMAGE_DIR OUT_DIR
"""
import gzip
import hashlib
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

ICON_SIZES = (48, 72, 96, 144, 180, 192, 512)
MASKABLE_SIZES = (192, 512)
LOADING_IMAGES = ("title", "tractor_body", "wheel_back", "wheel_front")
GAME_FILES = ("wrenchy.js", "wrenchy.wasm", "wrenchy.data")
SKY, GRASS = "#8fd0f5", "#7cc45a"
PLACEHOLDER = "/*BUILD*/null"


def fail(text):
    sys.exit(f"pack_page: {text}")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def svg_part(path, prefix, x, y, w, h):
    """One of the game's pictures as a nested svg at x, y, w, h; its ids made its own."""
    text = path.read_text(encoding="utf-8")
    text = re.sub(r"<\?xml[^>]*\?>", "", text)
    text = re.sub(r'\bid="([^"]+)"', rf'id="{prefix}\1"', text)
    text = re.sub(r"url\(#([^)]+)\)", rf"url(#{prefix}\1)", text)
    text = re.sub(r'href="#([^"]+)"', rf'href="#{prefix}\1"', text)
    m = re.search(r"<svg\b[^>]*>", text)
    if not m:
        fail(f"{path}: no <svg> element")
    view = re.search(r'viewBox="([^"]+)"', m.group(0))
    if not view:
        fail(f"{path}: the <svg> element has no viewBox")
    head = f'<svg x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" viewBox="{view.group(1)}">'
    return head + text[m.end():]


def icon_svg(images, maskable=False):
    """The title screen's tractor on its sky and grass, the way the loading screen lays it out
    (a 2.6 x 1.8 body, the wheels where the scene puts them). The plain icon keeps it inside the
    middle 80 %; the maskable one, smaller and centred, inside the circle of 40 % of the size
    round the middle that a launcher's mask of any shape keeps, the sky and grass running to
    the edges beneath the mask."""
    size = 512.0
    bw = size * (0.58 if maskable else 0.66)
    bh = bw * 1.8 / 2.6
    bx = (size - bw) / 2
    by = (size - bh) / 2 if maskable else size * 0.60 - bh * 0.72
    grass = by + bh * 0.72 + size * 0.02 * bw / (size * 0.66)  # the wheels stand a little into it
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size:.0f} {size:.0f}">',
             f'<rect width="{size:.0f}" height="{size:.0f}" fill="{SKY}"/>',
             f'<rect y="{grass:.1f}" width="{size:.0f}" height="{size - grass:.1f}" fill="{GRASS}"/>',
             svg_part(images / "tractor_body.svg", "b_", bx, by, bw, bh)]
    for name, cx, cy, share in (("wheel_back", 0.25, 0.72, 0.365), ("wheel_front", 0.78, 0.80, 0.238)):
        w = bw * share
        parts.append(svg_part(images / f"{name}.svg", name[:7] + "_", bx + bw * cx - w / 2, by + bh * cy - w / 2, w, w))
    parts.append("</svg>")
    return "\n".join(parts)


def render(svg, png, n):
    done = subprocess.run(["rsvg-convert", "-w", str(n), "-h", str(n), "-o", str(png), str(svg)],
                          capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"rsvg-convert failed on the {n} px {png.name}: {done.stderr.strip()}")


def main():
    if len(sys.argv) != 4:
        fail("usage: pack_page.py WEB_SOURCE_DIR IMAGE_DIR OUT_DIR")
    web, images, out = (Path(a) for a in sys.argv[1:])
    for f in GAME_FILES:
        if not (out / f).is_file():
            fail(f"{out / f}: missing (link the game first)")

    (out / "loading").mkdir(exist_ok=True)
    for name in LOADING_IMAGES:
        shutil.copyfile(images / f"{name}.svg", out / "loading" / f"{name}.svg")

    icons = out / "icons"
    icons.mkdir(exist_ok=True)
    (icons / "icon.svg").write_text(icon_svg(images), encoding="utf-8")
    (icons / "icon-maskable.svg").write_text(icon_svg(images, maskable=True), encoding="utf-8")
    for n in ICON_SIZES:
        render(icons / "icon.svg", icons / f"icon-{n}.png", n)
    for n in MASKABLE_SIZES:
        render(icons / "icon-maskable.svg", icons / f"icon-maskable-{n}.png", n)

    manifest = json.loads((web / "manifest.webmanifest").read_text(encoding="utf-8"))
    manifest["icons"] = [{"src": f"icons/icon-{n}.png", "sizes": f"{n}x{n}", "type": "image/png", "purpose": "any"}
                         for n in ICON_SIZES if n != 180]
    manifest["icons"] += [{"src": f"icons/icon-maskable-{n}.png", "sizes": f"{n}x{n}", "type": "image/png",
                           "purpose": "maskable"} for n in MASKABLE_SIZES]
    (out / "manifest.webmanifest").write_text(json.dumps(manifest, indent=2) + "\n", encoding="utf-8")

    # Everything the page needs offline, the page itself last: it carries the table of the others.
    cached = [*GAME_FILES, "manifest.webmanifest",
              *(f"loading/{n}.svg" for n in LOADING_IMAGES), *(f"icons/icon-{n}.png" for n in ICON_SIZES),
              *(f"icons/icon-maskable-{n}.png" for n in MASKABLE_SIZES)]
    files = {}
    for name in cached:
        data = (out / name).read_bytes()
        files[name] = {"size": len(data), "gzipped": len(gzip.compress(data, 9, mtime=0)), "sha256": sha256(data)}
    template = (web / "index.html").read_text(encoding="utf-8")
    worker_template = (web / "sw.js").read_text(encoding="utf-8")
    for what, text in (("web/index.html", template), ("web/sw.js", worker_template)):
        if text.count(PLACEHOLDER) != 1:
            fail(f"{what}: needs {PLACEHOLDER} exactly once, where the build's table goes")
    version = sha256(json.dumps([files, template, worker_template], sort_keys=True).encode())[:16]
    page = template.replace(PLACEHOLDER, json.dumps({"version": version, "files": {
        f: {"size": files[f]["size"], "gzipped": files[f]["gzipped"]} for f in GAME_FILES}}))
    (out / "index.html").write_text(page, encoding="utf-8")
    data = page.encode()
    files["index.html"] = {"size": len(data), "gzipped": len(gzip.compress(data, 9, mtime=0)), "sha256": sha256(data)}
    worker = worker_template.replace(PLACEHOLDER, json.dumps(
        {"version": version, "files": {f: files[f]["sha256"] for f in files}}, indent=1))
    (out / "sw.js").write_text(worker, encoding="utf-8")

    # What a host sends to a browser that takes gzip (make serve does): only where it is smaller.
    for f in [*files, "sw.js"]:
        data = (out / f).read_bytes()
        packed = gzip.compress(data, 9, mtime=0)
        gz = out / (f + ".gz")
        if len(packed) < len(data):
            gz.write_bytes(packed)
        elif gz.exists():
            gz.unlink()


if __name__ == "__main__":
    main()
