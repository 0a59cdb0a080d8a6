#!/usr/bin/env python3
"""The assets as the page packs them: the sounds as Ogg Vorbis, the font cut down to the letters the
game can draw, and nothing the page cannot reach (the input scripts are read only by the runner).
The game's scene files still name the .wav clips; on the web the engine reads the .ogg beside it.

Usage: stage_assets.py ASSET_DIR FONT OUT_DIR
"""
import shutil
import subprocess
import sys
from pathlib import Path

# The rasters shipped made are of the desktop's rasteriser and screens; the page makes its own.
SKIPPED_DIRS = {"scripts", "rasters"}
FONT_NAME = "fonts/DejaVuSans-Bold.ttf"
# Quality 4 of 10: at the sounds' 22 kHz mono no child hears a difference; a fifth of the WAV bytes.
OGG_QUALITY = "4"
# Every letter of the Latin alphabets of Western Europe, the usual punctuation and the euro sign,
# whatever the scenes say today; any other character a scene or ad file holds is added to them.
FONT_RANGES = "U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC"


def fail(text):
    sys.exit(f"stage_assets: {text}")


def run(cmd, on):
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"{cmd[0]} failed on {on}: {done.stderr.strip() or done.stdout.strip()}")


def text_characters(root):
    chars = set()
    for f in root.rglob("*.json"):
        try:
            chars.update(f.read_text(encoding="utf-8"))
        except UnicodeDecodeError as e:
            fail(f"{f}: not UTF-8 at byte {e.start}")
    return sorted(c for c in chars if ord(c) > 0x7E)


def main():
    if len(sys.argv) != 4:
        fail("usage: stage_assets.py ASSET_DIR FONT OUT_DIR")
    src, font, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    if not src.is_dir():
        fail(f"{src}: no asset folder")
    if not font.is_file():
        fail(f"{font}: no font file")
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    for f in sorted(src.rglob("*")):
        rel = f.relative_to(src)
        if not f.is_file() or rel.parts[0] in SKIPPED_DIRS:
            continue
        dest = out / rel
        dest.parent.mkdir(parents=True, exist_ok=True)
        if f.suffix == ".wav":
            run(["oggenc", "--quiet", "-q", OGG_QUALITY, "-o", str(dest.with_suffix(".ogg")), str(f)], f)
        else:
            shutil.copyfile(f, dest)
    extra = "".join(f",U+{ord(c):04X}" for c in text_characters(src))
    (out / FONT_NAME).parent.mkdir(parents=True, exist_ok=True)
    run(["pyftsubset", str(font), f"--unicodes={FONT_RANGES}{extra}", "--layout-features=*",
         f"--output-file={out / FONT_NAME}"], font)


if __name__ == "__main__":
    main()
