# The two commands: `make play` runs the game, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: play test build configure deps bench fuzz sounds clean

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

sounds:
	python3 tools/gen_sounds.py
	python3 tools/gen_effect_sounds.py

clean:
	rm -rf $(BUILD) $(BUILD).configure.log build-fuzz build-fuzz.configure.log
