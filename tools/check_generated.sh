#!/usr/bin/env bash
# Runs every generator in tools/ on a copy of tools/ and assets/ and fails, naming the files, when
# what it writes differs from the committed files: a scene, script, picture, sound or the game's
# header of numbers shared with the generators edited by hand would be lost at the next
# regeneration. The working tree itself is never written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
generators=(
  tools/workshop_layout.py tools/make_scenes.py tools/make_bath_scene.py tools/make_workshop_bg.py tools/make_workshop_frames.py
  tools/make_stickers.py tools/make_tractor_coats.py tools/make_balloons.py
  tools/gen_sounds.py tools/gen_effect_sounds.py tools/gen_answer_sounds.py tools/make_rasters.py
)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  # The files as they are in the working tree, untracked leftovers aside.
  (cd "$root" && git ls-files -z --cached -- tools assets | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' _ |
    tar --null -T - -cf -) | tar -xf - -C "$copy"
else
  cp -a "$root/tools" "$root/assets" "$copy/"
fi
cp -a "$copy/assets" "$copy/assets.committed"
# The game's sources a generator writes, beside the assets.
code=(game/workshop/put_away.h)
for g in "${generators[@]}"; do
  if ! (cd "$copy" && PYTHONDONTWRITEBYTECODE=1 python3 "$g" > "$copy/log" 2>&1); then
    echo "check_generated: $g failed:"
    cat "$copy/log"
    exit 1
  fi
done
if ! changed=$(diff -rq "$copy/assets.committed" "$copy/assets"); then
  echo "check_generated: regenerating gives other files than the committed ones:"
  # The committed copy's lines first: "assets/*" would take "assets.committed" too.
  echo "$changed" | sed -e "s|^Files $copy/assets.committed/\(.*\) and .* differ\$|  assets/\1 differs|" \
    -e "s|^Only in $copy/assets.committed/*\(.*\): \(.*\)\$|  assets/\1/\2 is committed but no longer written|" \
    -e "s|^Only in $copy/assets/*\(.*\): \(.*\)\$|  assets/\1/\2 is written but not committed|"
  echo "check_generated: run ${generators[*]} and commit what they write, or change the generator"
  exit 1
fi
for f in "${code[@]}"; do
  if ! cmp -s "$root/$f" "$copy/$f"; then
    echo "check_generated: regenerating gives another $f than the committed one"
    echo "check_generated: run ${generators[*]} and commit what they write, or change the generator"
    exit 1
  fi
done
echo "check_generated: ${#generators[@]} generators give the committed files"
