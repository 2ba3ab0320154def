# Front door. `make run` and `make test` are all a new user needs.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build run test test-fast test-asan bench screenshots clean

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

test: test-fast test-asan

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# Off-screen views of the demo yard (overview, 2,000 and 3,400 boxes, close-up) as PNGs.
screenshots: build
	mkdir -p $(BUILD)/screenshots
	SDL_VIDEODRIVER=offscreen $(BUILD)/bench/render_bench --png $(BUILD)/screenshots
	@ls $(BUILD)/screenshots/*.png

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
