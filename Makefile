# The two commands: `make play` runs the game, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: play test build configure deps bench fuzz tsan sounds clean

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

# Two minutes of libFuzzer on the scene loader, with address and undefined-behaviour checks.
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DWRENCHY_FUZZ=ON -DWRENCHY_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" > build-fuzz.configure.log 2>&1 || { cat build-fuzz.configure.log; exit 1; }
	@cmake --build build-fuzz -j $(JOBS) --target wrenchy_fuzz_scene
	@mkdir -p build-fuzz/corpus && cp assets/scenes/*.json build-fuzz/corpus/
	build-fuzz/wrenchy_fuzz_scene -max_total_time=120 -max_len=4096 build-fuzz/corpus

# The ad tests under ThreadSanitizer: the networks' worker threads against the game's main thread.
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWRENCHY_TSAN=ON -DWRENCHY_BENCH=OFF $(CMAKE_FLAGS) \
	  > build-tsan.configure.log 2>&1 || { cat build-tsan.configure.log; exit 1; }
	@cmake --build build-tsan -j $(JOBS) --target wrenchy_tests
	@TSAN_OPTIONS="halt_on_error=1 exitcode=66" timeout 600 build-tsan/wrenchy_tests --gtest_brief=1 \
	  --gtest_filter='Ad*:NativeAdPanel.*'

sounds:
	python3 tools/gen_sounds.py
	python3 tools/gen_effect_sounds.py

clean:
	rm -rf $(BUILD) $(BUILD).configure.log build-fuzz build-fuzz.configure.log build-tsan build-tsan.configure.log
