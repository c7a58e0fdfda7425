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
