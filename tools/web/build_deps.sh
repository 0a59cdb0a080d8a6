#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2 and its image, mixer and ttf libraries, freetype,
# Box2D, Bullet, and the header-only JSON and command-line libraries) with emscripten, from Debian's
# own source packages, into one prefix. emscripten's download ports cannot reach the network here.
# The prefix is built once per version of this script and of SDL2's seeded checks, in the user's
# cache folder (WRENCHY_CACHE, default ~/.cache/wrenchy), so a fresh clone on a machine that built it
# before reuses it; DEPS_DIR/prefix links to it. A stamp written last says a prefix is complete.
# Usage: tools/web/build_deps.sh DEPS_DIR
set -euo pipefail
deps=$(realpath -m "${1:?usage: build_deps.sh DEPS_DIR}")
script="$(realpath "$0")"
seed="$(dirname "$script")/sdl2_checks.cmake"
key=$(cat "$script" "$seed" | sha256sum | cut -c1-16)
cache=$(realpath -m "${WRENCHY_CACHE:-${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/wrenchy}/web-deps")
mkdir -p "$cache" 2> /dev/null || cache="$deps/cache"  # no writable home: the build folder keeps it
store="$cache/$key"
prefix="$store/prefix"
stamp="$prefix/.complete"
link() {
  mkdir -p "$deps"
  [ -L "$deps/prefix" ] || rm -rf "$deps/prefix"
  ln -sfn "$prefix" "$deps/prefix"
}
if [ -f "$stamp" ]; then link; exit 0; fi

mkdir -p "$cache"
# One builder at a time per machine; whoever waited finds the prefix done.
exec 9> "$cache/.lock"
flock 9
if [ -f "$stamp" ]; then link; exit 0; fi

start=$(date +%s)
rm -rf "$prefix" "$store/build"
mkdir -p "$cache/src" "$store/build" "$prefix"
export NODE_PATH=/usr/share/nodejs  # the linker's acorn lives there; the image's node does not look there
jobs=$(nproc 2>/dev/null || echo 2)

# Debian's source packages, unpacked once.
sources=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype box2d bullet nlohmann-json3 cli11)
need=()
for s in "${sources[@]}"; do
  case $s in
    libsdl2) pat=libsdl2 ;; *) pat="$s" ;;  # libsdl2-2.26.5+dfsg; not libsdl2-image-2.6.3
  esac
  [ -n "$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$pat-[0-9]*")" ] || need+=("$s")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "web dependencies: fetching Debian sources: ${need[*]}"
  # Unpacked aside and moved in whole, so a run cut short leaves no half source tree behind.
  fetch=$(mktemp -d "$cache/fetch.XXXXXX")
  (cd "$fetch" && apt-get source -qq "${need[@]}" > "$cache/apt-source.log" 2>&1) || {
    cat "$cache/apt-source.log"
    rm -rf "$fetch"
    echo "apt-get source failed: are the deb-src entries enabled (tools/install_deps.sh --web)?" >&2
    exit 1
  }
  find "$fetch" -maxdepth 1 -mindepth 1 -type d -exec mv -t "$cache/src" {} +
  rm -rf "$fetch"
fi
sdl=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name 'libsdl2-2*' | sort | tail -1)
src_of() { find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | sort | tail -1; }

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -Wno-dev)

# One library: configure, build, install; its output goes to a log shown only on failure.
build() {
  local name=$1 source=$2
  shift 2
  local log="$store/build/$name.log" t0
  t0=$(date +%s)
  if ! { emcmake cmake -S "$source" -B "$store/build/$name" "${common[@]}" "$@" &&
    cmake --build "$store/build/$name" -j "$jobs" && cmake --install "$store/build/$name"; } > "$log" 2>&1; then
    tail -40 "$log"
    echo "web dependencies: $name failed (full log: $log)" >&2
    return 1
  fi
  echo "web dependencies: $name built in $(($(date +%s) - t0)) s"
}

build_sdl2() {
  # Its configure runs about 160 compile checks, a second or more each under emscripten; the seed
  # holds their answers for the emscripten it names.
  local seeded=()
  grep -qxF "# emscripten: $(emcc --version | head -1)" "$seed" && seeded=(-C "$seed")
  build sdl2 "$sdl" "${seeded[@]}" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}
build_freetype() {
  build freetype "$(src_of freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_BROTLI=ON
}
build_box2d() {
  build box2d "$(src_of box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}
build_bullet() {
  # Only the collision, dynamics and maths libraries; no demos, extras or Python.
  build bullet "$(src_of bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DBUILD_EGL=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
}
build_json() { build json "$(src_of nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON; }
build_cli11() {
  build cli11 "$(src_of cli11)" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF \
    -DCLI11_SINGLE_FILE=OFF -DCLI11_PRECOMPILED=OFF
}
build_image() {
  # SVG through nanosvg and PNG through stb_image, both kept in Debian's source.
  build sdl2_image "$(src_of libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
}
build_mixer() {
  # WAV, and Ogg Vorbis through the stb_vorbis decoder Debian keeps in the source: the page's sounds.
  build sdl2_mixer "$(src_of libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB
}
build_ttf() {
  build sdl2_ttf "$(src_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}

# SDL2's configure is the long part; the libraries that do not need it build beside it.
pids=()
build_sdl2 & pids+=($!)
build_freetype & pids+=($!)
build_box2d & pids+=($!)
build_bullet & pids+=($!)
build_json & pids+=($!)
build_cli11 & pids+=($!)
failed=0
wait_all() {
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  pids=()
  [ $failed -eq 0 ] || exit 1
}
wait_all
build_image & pids+=($!)
build_mixer & pids+=($!)
build_ttf & pids+=($!)
wait_all

rm -rf "$store/build"
echo "$key" > "$stamp"
link
echo "web dependencies: prefix ready in $(($(date +%s) - start)) s ($(du -sh "$prefix" | cut -f1)), kept in $store"
