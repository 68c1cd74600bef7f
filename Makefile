# make        build build/delim2svm (Release)
# make run    build it and start it
# make test   build it and run every test
BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test clean

all:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

run: all
	@./$(BUILD)/delim2svm

test: all
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
