# Front door. `make run` and `make test` are all a new user needs.
SHELL := /bin/bash
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build run test test-fast test-asan tidy bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quayside $(ARGS)

test-fast: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

$(BUILD_ASAN)/build.ninja:
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQUAYSIDE_SANITIZE=ON -DQUAYSIDE_BUILD_BENCH=OFF

test-asan: deps $(BUILD_ASAN)/build.ninja
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD_ASAN) -j $(JOBS) --output-on-failure

# The checks of .clang-tidy over our own sources; any finding fails.
tidy: build
	@find engine game app -name '*.cpp' -print0 | \
	  xargs -0 -P $(JOBS) -n 4 clang-tidy -p $(BUILD) --quiet 2>&1 | \
	  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed|^Use -header-filter|^$$' ; \
	  test $${PIPESTATUS[1]:-0} -eq 0 || { echo "tidy: findings above"; exit 1; }

test: test-fast test-asan tidy

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
