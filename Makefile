# Front door. `make run` and `make test` are all a new user needs.
SHELL := /bin/bash
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_WEB  ?= build-web
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
WEB_ENV    ?= $(or $(QUAYSIDE_WEB_CACHE),$(HOME)/.cache/quayside-web)/sysroot/toolchain.env
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: fuzz all deps build run test test-fast test-asan test-web test-browser web web-serve tidy bench bench-quick screenshots clean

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

# Compiled by clang: about half the compile time of gcc for this build, and a second compiler's
# warnings over every source.
$(BUILD_ASAN)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQUAYSIDE_SANITIZE=ON -DQUAYSIDE_BUILD_BENCH=OFF \
	  -DQUAYSIDE_UNITY=ON -DQUAYSIDE_PCH=ON

# The unit, scene and fuzz tests under the sanitizers; the end-to-end runs of the game itself
# (the command line and every autoplay run) are the optimised build's.
# The sanitizer build runs the unit tests and a few of the level-scene tests; the long drives and
# the whole-level runs (every autoplay run, the route searches, each machine's full suite) run
# in the optimised build only, where they take a fraction of the time.
# RenderTest.DisabledThingsDrawNothing passes there, but under ctest the leak checker's own
# stop-the-world pass crashes at its exit (Mesa's rasteriser threads winding down); it runs in the
# optimised build.
ASAN_SKIP := ^cli_end_to_end$$|^RenderTest.DisabledThingsDrawNothing$$|^(Parked/|SideApproachTest|StraddleAutoplayTest|SideloaderLevelsTest|Levels/|ShipCraneLevelTest|PortalCraneTest|RtgTest|ShipCraneTest|StraddleLinesTest|ReachstackerTest|MenuScreens)

test-asan: deps $(BUILD_ASAN)/build.ninja
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD_ASAN) -j $(JOBS) --output-on-failure -LE autoplay -E '$(ASAN_SKIP)'

# The checks of .clang-tidy over our own sources; any finding fails.
tidy: build
	@scripts/tidy $(BUILD) $(JOBS)

# The browser build: the toolchain's libraries live outside the clone and are built once.
web: deps
	@scripts/web-toolchain
	@. $(WEB_ENV) && \
	  if [ ! -f $(BUILD_WEB)/build.ninja ]; then \
	    emcmake cmake -S . -B $(BUILD_WEB) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQUAYSIDE_UNITY=ON -DQUAYSIDE_PCH=ON \
	      -DQUAYSIDE_WEB_SYSROOT="$$QUAYSIDE_WEB_SYSROOT" \
	      "-DCMAKE_CROSSCOMPILING_EMULATOR=$$QUAYSIDE_WEB_EMULATOR" > $(BUILD_WEB).configure.log 2>&1 \
	      || { tail -30 $(BUILD_WEB).configure.log; exit 1; }; \
	  fi && cmake --build $(BUILD_WEB) -j $(JOBS)

# The engine's and game's unit tests compiled to wasm and run under node, then the page itself
# in headless Chromium.
test-web: web
	@. $(WEB_ENV) && ctest --test-dir $(BUILD_WEB) -j $(JOBS) --output-on-failure
	@$(MAKE) --no-print-directory test-browser

test-browser:
	@cd tests/web && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; } && \
	  node browser_test.mjs ../../$(BUILD_WEB)/web ../../$(BUILD_WEB)/browser_test.png

web-serve: web
	scripts/web-serve $(BUILD_WEB)/web 8080

test: test-fast test-asan tidy test-web

# Every benchmark with the arguments of a full run; bench/CMakeLists.txt lists them in benches.txt
# (Google Benchmark ones get its flags, the others only their own).
bench: build
	@while read -r b args; do echo "== $$b $$args"; $$b $$args || exit 1; done < $(BUILD)/bench/benches.txt

# Every benchmark once in its quick mode, as the test suite runs them.
bench-quick: build
	ctest --test-dir $(BUILD) -L bench -j $(JOBS) --output-on-failure

# Off-screen views as PNGs: the demo yard, the yard map, the test level and five levels as built,
# the HUD and the panels in English, Thai and Japanese at 1280 x 720 and 844 x 390.
screenshots: build
	mkdir -p $(BUILD)/screenshots
	SDL_VIDEODRIVER=offscreen $(BUILD)/bench/render_bench --png $(BUILD)/screenshots
	$(BUILD)/bench/yard_map --png $(BUILD)/screenshots/yard_map.png
	SDL_VIDEODRIVER=offscreen $(BUILD)/bench/level_bench --rounds 2 --png $(BUILD)/screenshots
	SDL_VIDEODRIVER=offscreen $(BUILD)/bench/panels_preview --png $(BUILD)/screenshots --lang en,th,ja
	@ls $(BUILD)/screenshots/*.png

# Each fuzz target under libFuzzer for FUZZ_SECONDS, its corpus kept in $(BUILD_FUZZ)/corpus.
fuzz:
	@scripts/install-deps fuzz
	@[ -f $(BUILD_FUZZ)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) $(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAYSIDE_LIBFUZZER=ON -DQUAYSIDE_BUILD_BENCH=OFF
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_prefs fuzz_replay fuzz_texts fuzz_yard fuzz_machines
	@while read -r bin seeds; do \
	  corpus=$(BUILD_FUZZ)/corpus/$$(basename $$bin); mkdir -p $$corpus; \
	  for s in $$seeds; do if [ -d $$s ]; then cp -n $$s/* $$corpus/; else cp -n $$s $$corpus/; fi; done; \
	  echo "== $$bin ($(FUZZ_SECONDS) s)"; \
	  QUAYSIDE_ASSETS=$(CURDIR)/assets $$bin -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(BUILD_FUZZ)/ $$corpus || exit 1; \
	done < $(BUILD_FUZZ)/fuzz_targets.txt

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_WEB) $(BUILD_FUZZ)
