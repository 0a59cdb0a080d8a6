#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need. It looks first, without sudo
# (one dpkg-query for all of them, or the package's program on PATH), so a machine that has
# everything is never asked for a password and apt-get is not run.
# With --web: also what the web build needs (emscripten, Chromium, Node's npm, the Ogg encoder, the
# font subsetter and the SVG rasteriser, and Debian's source packages enabled so that
# tools/web/build_deps.sh can fetch the libraries' sources).
set -euo pipefail
packages=(
  build-essential cmake pkg-config python3  # python3: tools/check_generated.sh, run by make test
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbullet-dev libpng-dev nlohmann-json3-dev libbox2d-dev libcli11-dev libgtest-dev libbenchmark-dev libtweeny-dev
  fonts-dejavu-core xvfb xauth
  clang libclang-rt-14-dev  # make fuzz: clang++ and its libFuzzer runtime
)
web=0
[ "${1:-}" = "--web" ] && web=1
if [ $web -eq 1 ]; then
  packages+=(emscripten chromium ninja-build dpkg-dev)
  # The page's Ogg sounds, its cut-down font and its home-screen icons (tools/web/*.py).
  packages+=(vorbis-tools fonttools librsvg2-bin)
  command -v npm > /dev/null || packages+=(nodejs npm)
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
if [ $web -eq 1 ]; then
  # Source entries beside the binary ones, the same archives and keys.
  src=/etc/apt/sources.list.d/wrenchy-deb-src.sources
  if [ ! -f "$src" ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && grep -q '^Types: deb$' "$f" && sed 's/^Types: deb$/Types: deb-src/' "$f"
      echo
    done | $sudo tee "$src" > /dev/null
    $sudo apt-get update -qq
    updated=1
  fi
fi
# A package counts as there when dpkg has it or, for the tools, when its program is on PATH
# (a toolchain or a browser installed some other way).
declare -A program=(
  [build-essential]=g++ [python3]=python3 [cmake]=cmake [pkg-config]=pkg-config [xvfb]=Xvfb [xauth]=xauth
  [clang]=clang++ [emscripten]=emcc [chromium]=chromium [ninja-build]=ninja [dpkg-dev]=dpkg-source
  [vorbis-tools]=oggenc [fonttools]=pyftsubset [librsvg2-bin]=rsvg-convert [nodejs]=node [npm]=npm
)
declare -A installed=()
while read -r name status; do
  [ "$status" = "installed" ] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] && continue
  [ -n "${program[$p]:-}" ] && command -v "${program[$p]}" > /dev/null && continue
  missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
[ $updated -eq 1 ] || $sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
