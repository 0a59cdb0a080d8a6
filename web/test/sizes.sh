#!/usr/bin/env bash
# The page's download: each file as sent and gzipped (what a server that compresses sends).
set -euo pipefail
dir=${1:-build-web}
total=0 totalz=0
for f in index.html loading/tractor_body.svg loading/wheel_back.svg loading/wheel_front.svg wrenchy.js wrenchy.wasm wrenchy.data; do
  [ -f "$dir/$f" ] || { echo "missing $dir/$f" >&2; exit 1; }
  b=$(stat -c %s "$dir/$f")
  z=$(gzip -9 -c "$dir/$f" | wc -c)
  total=$((total + b)) totalz=$((totalz + z))
  printf '  %-20s %9d bytes  %9d gzipped\n' "$f" "$b" "$z"
done
printf '  %-20s %9d bytes  %9d gzipped\n' total "$total" "$totalz"
echo "web page written to $(realpath "$dir")/index.html (make serve opens it on 127.0.0.1)"
