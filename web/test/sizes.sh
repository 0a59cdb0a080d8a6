#!/usr/bin/env bash
# The page's download: each file as built and as sent gzipped (the FILE.gz the build writes beside
# it, which make serve sends; a file without one is sent as it is).
set -euo pipefail
dir=${1:-build-web}
total=0 totalz=0
files=(index.html sw.js manifest.webmanifest wrenchy.js wrenchy.wasm wrenchy.data)
for f in "$dir"/loading/*.svg "$dir"/icons/*.png; do files+=("${f#"$dir"/}"); done
for f in "${files[@]}"; do
  [ -f "$dir/$f" ] || { echo "missing $dir/$f" >&2; exit 1; }
  b=$(stat -c %s "$dir/$f")
  z=$b
  [ -f "$dir/$f.gz" ] && z=$(stat -c %s "$dir/$f.gz")
  total=$((total + b)) totalz=$((totalz + z))
  printf '  %-24s %9d bytes  %9d sent\n' "$f" "$b" "$z"
done
printf '  %-24s %9d bytes  %9d sent\n' total "$total" "$totalz"
echo "web page written to $(realpath "$dir")/index.html (make serve opens it on 127.0.0.1)"
