# `make run` builds and starts the program; `make test` builds and runs every test.
BUILD ?= build
CMAKE_FLAGS ?= -G Ninja

.PHONY: all run test configure clean asan fuzz bench package web web-test

all: configure
	cmake --build $(BUILD)

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The program only: no test is built, and GoogleTest is not needed.
run: configure
	cmake --build $(BUILD) --target rorerovi
	./$(BUILD)/rorerovi

# Every test, with warnings as errors; a short summary when they all pass,
# the output of each failing test when some fail. The build is configured
# again when it lacks the tests or warnings as errors (after `make run`
# without GoogleTest, say).
test:
	@grep -qs 'RORE_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt && test -f $(BUILD)/tests/CTestTestfile.cmake || \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DRORE_WERROR=ON -DRORE_TESTS=ON
	@test -f $(BUILD)/tests/CTestTestfile.cmake || \
	  { echo "make test: GoogleTest was not found; install libgtest-dev (.ci/run does)"; exit 1; }
	cmake --build $(BUILD)
	@scripts/run_tests.sh $(BUILD) -j2

clean:
	rm -rf $(BUILD)

# `make asan`: every test built with AddressSanitizer and UBSan, then run.
ASAN_BUILD ?= build-asan
asan:
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DRORE_SANITIZE=ON -DRORE_WERROR=ON
	cmake --build $(ASAN_BUILD)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 scripts/run_tests.sh $(ASAN_BUILD) -j2

# `make fuzz`: every libFuzzer target (clang, ASan, UBSan) for FUZZ_SECONDS each.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
fuzz:
	@test -f $(FUZZ_BUILD)/build.ninja || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) \
	  -DRORE_FUZZ=ON -DRORE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_BUILD) --target fuzzers
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# `make package`: the Debian packages rorerovi, rorerovi-window (where SDL2 is
# there) and librorerovi-dev in $(PACKAGE_BUILD), built as a distribution
# builds them: Release, no tests, linked dynamically, hardened.
PACKAGE_BUILD ?= build-package
package:
	@test -f $(PACKAGE_BUILD)/build.ninja || cmake -S . -B $(PACKAGE_BUILD) $(CMAKE_FLAGS) \
	  -DCMAKE_BUILD_TYPE=Release -DRORE_TESTS=OFF -DRORE_STATIC=OFF -DRORE_HARDEN=ON
	cmake --build $(PACKAGE_BUILD)
	cd $(PACKAGE_BUILD) && rm -f ./*.deb && cpack -G DEB

# `make bench`: Release builds of rorerovi as it is built by default (static,
# in $(BENCH_BUILD), with rore_bench and the window host) and as packages build
# it (in $(BENCH_PACKAGE_BUILD)), then one table of figures: in-process
# rendering, and both builds beside dialog and whiptail in a pseudo-terminal,
# the window host under Xvfb, and the weight of the web page's files; then,
# where `make web` has built the web page, its figures in headless Chromium.
BENCH_BUILD ?= build-bench
BENCH_PACKAGE_BUILD ?= build-bench-package
bench:
	@for peer in dialog whiptail; do \
	  command -v $$peer >/dev/null 2>&1 || apt-get install -y $$peer >/dev/null 2>&1 || \
	  { apt-get update >/dev/null 2>&1 && apt-get install -y $$peer >/dev/null 2>&1; } || \
	  echo "make bench: $$peer is not installed and could not be installed (apt-get install dialog whiptail); its column stays empty"; \
	done
	@test -f /usr/include/benchmark/benchmark.h || apt-get install -y libbenchmark-dev >/dev/null 2>&1 || \
	  { apt-get update >/dev/null 2>&1 && apt-get install -y libbenchmark-dev >/dev/null 2>&1; } || true
	@grep -qs 'RORE_BENCH:BOOL=ON' $(BENCH_BUILD)/CMakeCache.txt || cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release \
	  -DRORE_TESTS=OFF -DRORE_BENCH=ON
	@test -f $(BENCH_PACKAGE_BUILD)/CMakeCache.txt || cmake -S . -B $(BENCH_PACKAGE_BUILD) $(CMAKE_FLAGS) \
	  -DCMAKE_BUILD_TYPE=Release -DRORE_TESTS=OFF -DRORE_STATIC=OFF -DRORE_HARDEN=ON
	cmake --build $(BENCH_BUILD) -j 2 --target rorerovi rore_bench \
	  $$(cmake --build $(BENCH_BUILD) --target help | grep -o 'rorerovi-window' | head -n 1)
	cmake --build $(BENCH_PACKAGE_BUILD) -j 2 --target rorerovi
	./$(BENCH_BUILD)/bench/rore_bench --rorerovi $(BENCH_BUILD)/rorerovi --packaged $(BENCH_PACKAGE_BUILD)/rorerovi \
	  --web-dir $(WEB_BUILD)/site
	@if [ -f $(WEB_BUILD)/site/rorerovi.wasm ]; then /usr/bin/python3 bench/web_bench.py --site $(WEB_BUILD)/site; \
	  else echo "make bench: no web page built (make web); its figures are left out"; fi

# `make web`: the program as a static web page in $(WEB_BUILD)/site (index.html,
# page.js, rorerovi.js, rorerovi.wasm), built with Debian's emscripten
# (emscripten, node-acorn) at -Os. The screens are packed by the native
# sqzlib of $(BUILD).
WEB_BUILD ?= build-web
EM_NODE_PATH ?= /usr/share/nodejs
web: configure
	@command -v emcmake >/dev/null 2>&1 || { echo "make web: emscripten is not installed (apt-get install emscripten node-acorn)"; exit 1; }
	cmake --build $(BUILD) --target sqzlib
	@test -f $(WEB_BUILD)/cmake/build.ninja || NODE_PATH=$(EM_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD)/cmake $(CMAKE_FLAGS) \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DRORE_HOST_SQZLIB=$(abspath $(BUILD))/sqzlib
	NODE_PATH=$(EM_NODE_PATH) cmake --build $(WEB_BUILD)/cmake
	@rm -rf $(WEB_BUILD)/site && cp -r $(WEB_BUILD)/cmake/site $(WEB_BUILD)/site
	@ls -l $(WEB_BUILD)/site

# `make web-test`: the page in headless Chromium through WebDriver, served
# from 127.0.0.1 (chromium, chromium-driver, python3-selenium).
web-test: web
	cmake --build $(BUILD) --target rorerovi web_picture
	/usr/bin/python3 tests/hosts/web_test.py --site $(WEB_BUILD)/site --rorerovi $(BUILD)/rorerovi \
	  --picture $(BUILD)/tests/hosts/web_picture
