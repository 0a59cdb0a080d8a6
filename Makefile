# The two commands: `make play` runs the game, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: play test build configure deps bench perf sanitize fuzz tsan clang sounds clean web serve web-test web-deps

deps:
	@tools/install_deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game alone: tests and benchmarks are built by `make test` and `make bench`.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target wrenchy
	@$(BUILD)/wrenchy

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target wrenchy_bench
	@$(BUILD)/wrenchy_bench

# The whole program beside a bare SDL2 program (bench/whole), and the page in Chromium beside a
# one-sprite page; several minutes, not part of test. Without a display it starts its own X server
# for the window rows.
perf: configure web
	@cmake --build $(BUILD) -j $(JOBS) --target wrenchy wrenchy_bare wrenchy_logic
	@if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then \
	  xvfb-run -a -s "-screen 0 1920x1080x24" python3 bench/whole/perf.py --build $(BUILD) --web $(WEB) --write-doc $(PERF_FLAGS); \
	else python3 bench/whole/perf.py --build $(BUILD) --web $(WEB) --write-doc $(PERF_FLAGS); fi

# Every test again in a build with address and undefined-behaviour checks (build-asan), at -O1:
# the checks see the same code paths and the build takes about half as long.
sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
	  -DWRENCHY_SANITIZE=ON -DWRENCHY_BENCH=OFF $(CMAKE_FLAGS) \
	  > build-asan.configure.log 2>&1 || { cat build-asan.configure.log; exit 1; }
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

# libFuzzer with the same checks on the scene loader (and three seconds of play), the input-script
# parser and the build list, FUZZ_SECONDS each (needs clang).
FUZZ_SECONDS ?= 60
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWRENCHY_FUZZ=ON -DWRENCHY_SANITIZE=ON \
	  -DWRENCHY_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" $(CMAKE_FLAGS) \
	  > build-fuzz.configure.log 2>&1 || { cat build-fuzz.configure.log; exit 1; }
	@cmake --build build-fuzz -j $(JOBS) --target wrenchy_fuzz_scene wrenchy_fuzz_script wrenchy_fuzz_build
	@tools/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# Everything make test builds (the game, the tests, the benchmarks) built again with clang, which
# warns where gcc does not; without optimising, as only the warnings are wanted (build-clang).
clang: deps
	@CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE= $(CMAKE_FLAGS) \
	  > build-clang.configure.log 2>&1 || { cat build-clang.configure.log; exit 1; }
	@cmake --build build-clang -j $(JOBS)

# Every test again under ThreadSanitizer (build-tsan): the ad networks' and the raster workers
# against the main thread, in the tests and in the game runs they start. The window is drawn by
# SDL's software renderer, and its surface shown without GL: Mesa's GL driver, which the window
# tests would load, runs threads of its own whose fences TSan reports now and then inside it.
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWRENCHY_TSAN=ON -DWRENCHY_BENCH=OFF $(CMAKE_FLAGS) \
	  > build-tsan.configure.log 2>&1 || { cat build-tsan.configure.log; exit 1; }
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
	  ctest --output-on-failure -j $(JOBS) --timeout 900

sounds:
	python3 tools/gen_sounds.py
	python3 tools/gen_effect_sounds.py
	python3 tools/gen_answer_sounds.py

# --- web (begin)
# The game as a web page in build-web/: emscripten builds the libraries once from Debian's sources
# into build-web/deps/prefix, then the game. See README (The web version).
WEB ?= build-web
WEB_ABS = $(abspath $(WEB))
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1

web-deps:
	@tools/install_deps.sh --web
	@tools/web/build_deps.sh $(WEB_ABS)/deps

web: web-deps
	@NODE_PATH=/usr/share/nodejs PKG_CONFIG_LIBDIR=$(WEB_ABS)/deps/prefix/lib/pkgconfig emcmake cmake -S . -B $(WEB)/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_PREFIX_PATH=$(WEB_ABS)/deps/prefix -DCMAKE_FIND_ROOT_PATH=$(WEB_ABS)/deps/prefix \
	  -DWRENCHY_WEB_OUT=$(WEB_ABS) $(CMAKE_FLAGS) > $(WEB).configure.log 2>&1 || { cat $(WEB).configure.log; exit 1; }
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB)/cmake -j $(JOBS) --target wrenchy_page
	@web/test/sizes.sh $(WEB)

serve:
	@node web/test/serve.mjs $(WEB) $(WEB_PORT) $(WEB_HOST)

# Plays the page from the title to the final screen by touch in headless Chromium (a phone).
web-test: web
	@cd web/test && npm ci --no-audit --no-fund --loglevel=error
	@node web/test/play.mjs $(WEB)
# --- web (end)

clean:
	rm -rf $(BUILD) $(BUILD).configure.log build-asan build-asan.configure.log build-fuzz build-fuzz.configure.log build-clang build-clang.configure.log \
	  build-tsan build-tsan.configure.log \
	  $(WEB) $(WEB).configure.log
