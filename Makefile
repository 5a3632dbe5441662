# A thin wrapper over CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test clean format

all: build

deps:
	bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/Kova4

test: build
	bash scripts/check-format
	bash scripts/run-suite $(BUILD) $(JOBS)
	KOVA_JOBS=$(JOBS) bash scripts/run-fuzz $(BUILD)

clean:
	rm -rf $(BUILD)

format: deps
	bash scripts/check-format --fix
