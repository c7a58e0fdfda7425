# `make run` builds and starts the program; `make test` builds and runs every test.
BUILD ?= build
CMAKE_FLAGS ?= -G Ninja

.PHONY: all run test configure clean asan fuzz bench

all: configure
	cmake --build $(BUILD)

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

run: all
	./$(BUILD)/rorerovi

test: all
	cd $(BUILD) && ctest --output-on-failure -j2

clean:
	rm -rf $(BUILD)

# `make asan`: every test built with AddressSanitizer and UBSan, then run.
ASAN_BUILD ?= build-asan
asan:
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DRORE_SANITIZE=ON
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2

# `make fuzz`: every libFuzzer target (clang, ASan, UBSan) for FUZZ_SECONDS each.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
fuzz:
	@test -f $(FUZZ_BUILD)/build.ninja || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) \
	  -DRORE_FUZZ=ON -DRORE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_BUILD) --target fuzzers
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# `make bench`: a Release build in $(BENCH_BUILD), then one table of figures
# (in-process rendering, and rorerovi beside dialog and whiptail in a pseudo-terminal).
BENCH_BUILD ?= build-bench
# GCC 12 at -O3 reports a false -Wrestrict inside std::string's inlined copies.
BENCH_CXXFLAGS ?= $(shell c++ --version 2>/dev/null | grep -q 'Free Software Foundation' && echo -Wno-error=restrict)
bench:
	@for peer in dialog whiptail; do \
	  command -v $$peer >/dev/null 2>&1 || apt-get install -y $$peer >/dev/null 2>&1 || \
	  { apt-get update >/dev/null 2>&1 && apt-get install -y $$peer >/dev/null 2>&1; } || \
	  echo "make bench: $$peer could not be installed; its column stays empty"; \
	done
	@test -f /usr/include/benchmark/benchmark.h || apt-get install -y libbenchmark-dev >/dev/null 2>&1 || \
	  { apt-get update >/dev/null 2>&1 && apt-get install -y libbenchmark-dev >/dev/null 2>&1; } || true
	@grep -qs 'RORE_BENCH:BOOL=ON' $(BENCH_BUILD)/CMakeCache.txt || cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release \
	  -DRORE_TESTS=OFF -DRORE_BENCH=ON -DCMAKE_CXX_FLAGS="$(BENCH_CXXFLAGS)"
	cmake --build $(BENCH_BUILD) --target rorerovi rore_bench -j 2
	./$(BENCH_BUILD)/bench/rore_bench --rorerovi $(BENCH_BUILD)/rorerovi
