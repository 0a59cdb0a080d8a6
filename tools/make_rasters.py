#!/usr/bin/env python3
"""Writes the rasters the game ships made (assets/rasters/): the pictures a screen shows first, at
the widths the game asks for them, rasterised by the same SDL2_image the game links, so a first
start decodes a PNG (a few ms) where it would rasterise the SVG (tens to hundreds of ms). Pixel for
pixel what the game would make itself: the PNG is lossless, and a raster is named by its SVG's
bytes, its width and the rasteriser's version, as the raster folder names them, so an edited SVG
or another SDL2_image finds none and the game rasterises as before.

  python3 tools/make_rasters.py               # the rasters listed in tools/art/shipped_rasters.txt
  python3 tools/make_rasters.py --list GAME   # the list again, from what GAME's first frames make

Run it after editing a picture that is listed (make test says when the files differ), and with
--list after changing what a screen shows first.
"""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import tempfile
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")
OUT = os.path.join(ASSETS, "rasters")
LIST = os.path.join(HERE, "art", "shipped_rasters.txt")
# The screens a player starts at: the desktop window (and the headless runs), a full-HD screen.
SHAPES = [(1280, 720), (1920, 1080)]
SCENES = ["menu", "story", "workshop", "final", "bath", "garden"]
RGBA32 = 0x16762004  # SDL_PIXELFORMAT_ABGR8888: R, G, B, A in memory on a little-endian machine


def fail(text):
    sys.exit("make_rasters: " + text)


def fnv1a(data):
    h = 1469598103934665603
    for c in data:
        h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


class Format(ctypes.Structure):
    _fields_ = [("format", ctypes.c_uint32)]


class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.POINTER(Format)), ("w", ctypes.c_int),
                ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]


class Version(ctypes.Structure):
    _fields_ = [("major", ctypes.c_uint8), ("minor", ctypes.c_uint8), ("patch", ctypes.c_uint8)]


def library(names):
    for n in names:
        try:
            return ctypes.CDLL(n)
        except OSError:
            continue
    fail("cannot load " + names[0] + " (the game's build needs it too)")


class Rasteriser:
    def __init__(self):
        self.sdl = library(["libSDL2-2.0.so.0", ctypes.util.find_library("SDL2") or "libSDL2.so"])
        self.img = library(["libSDL2_image-2.0.so.0", ctypes.util.find_library("SDL2_image") or "libSDL2_image.so"])
        self.sdl.SDL_RWFromConstMem.restype = ctypes.c_void_p
        self.sdl.SDL_RWFromConstMem.argtypes = [ctypes.c_char_p, ctypes.c_int]
        self.sdl.SDL_RWclose.argtypes = [ctypes.c_void_p]
        self.sdl.SDL_ConvertSurfaceFormat.restype = ctypes.POINTER(Surface)
        self.sdl.SDL_ConvertSurfaceFormat.argtypes = [ctypes.POINTER(Surface), ctypes.c_uint32, ctypes.c_uint32]
        self.sdl.SDL_FreeSurface.argtypes = [ctypes.POINTER(Surface)]
        self.img.IMG_LoadSizedSVG_RW.restype = ctypes.POINTER(Surface)
        self.img.IMG_LoadSizedSVG_RW.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.img.IMG_Linked_Version.restype = ctypes.POINTER(Version)
        v = self.img.IMG_Linked_Version().contents
        self.version = "img%d.%d.%d" % (v.major, v.minor, v.patch)

    def rasterise(self, data, width):
        """RGBA rows of the SVG at `width` (height from its proportions), as the game makes them."""
        rw = self.sdl.SDL_RWFromConstMem(data, len(data))
        s = self.img.IMG_LoadSizedSVG_RW(rw, width, -1)
        self.sdl.SDL_RWclose(rw)
        if not s:
            return None
        if s.contents.format.contents.format != RGBA32:
            c = self.sdl.SDL_ConvertSurfaceFormat(s, RGBA32, 0)
            self.sdl.SDL_FreeSurface(s)
            s = c
        w, h, pitch = s.contents.w, s.contents.h, s.contents.pitch
        raw = ctypes.string_at(s.contents.pixels, pitch * h)
        self.sdl.SDL_FreeSurface(s)
        return w, h, [raw[y * pitch:y * pitch + w * 4] for y in range(h)]


def png(w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    # Rows unfiltered: decoding stays the cheapest it can be, and the bytes do not depend on a filter choice.
    data = zlib.compress(b"".join(b"\0" + r for r in rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + chunk(b"IDAT", data) +
            chunk(b"IEND", b""))


def read_list():
    wanted = []
    with open(LIST, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2 or not parts[1].isdigit() or int(parts[1]) <= 0:
                fail("%s line %d: want PATH WIDTH, not %r" % (LIST, n, line))
            if not os.path.isfile(os.path.join(ASSETS, parts[0])):
                fail("%s line %d: no picture %s" % (LIST, n, parts[0]))
            wanted.append((parts[0], int(parts[1])))
    return wanted


def write_rasters():
    r = Rasteriser()
    os.makedirs(OUT, exist_ok=True)
    names = set()
    for path, width in read_list():
        with open(os.path.join(ASSETS, path), "rb") as f:
            data = f.read()
        made = r.rasterise(data, width)
        if made is None:
            fail("%s cannot be rasterised at %d" % (path, width))
        name = "%016x-%d-%s.png" % (fnv1a(data), width, r.version)
        names.add(name)
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png(*made))
    for old in os.listdir(OUT):
        if old.endswith(".png") and old not in names:
            os.remove(os.path.join(OUT, old))


def list_from(game):
    """The SVG rasters each scene's first frame makes at each shape, from the game's draw record."""
    seen = set()
    with tempfile.TemporaryDirectory() as tmp:
        for w, h in SHAPES:
            for scene in SCENES:
                trace = os.path.join(tmp, "t")
                env = dict(os.environ, WRENCHY_DRAW_TRACE=trace, WRENCHY_PERF_MARKS="1",
                           WRENCHY_CACHE_DIR=tempfile.mkdtemp(dir=tmp))
                subprocess.run([game, "--headless", "--scene", scene, "--seconds", "0", "--width", str(w),
                                "--height", str(h)], env=env, check=True, capture_output=True)
                with open(trace, encoding="utf-8") as f:
                    for line in f:
                        if line.strip() == "E":
                            break
                        p = line.split()
                        if p[:1] == ["T"] and p[2] == "svg":
                            seen.add((urllib.parse.unquote(p[3]), int(p[4])))
    with open(LIST, "w", encoding="utf-8") as f:
        f.write("# The rasters the game ships made: what each screen's first frame shows at %s.\n"
                "# Written by tools/make_rasters.py --list; PATH WIDTH.\n" % ", ".join("%d x %d" % s for s in SHAPES))
        for path, width in sorted(seen):
            f.write("%s %d\n" % (path, width))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--list":
        list_from(sys.argv[2])
    elif len(sys.argv) != 1:
        fail("usage: make_rasters.py [--list GAME]")
    write_rasters()


if __name__ == "__main__":
    main()
