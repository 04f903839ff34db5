# The two commands of README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD := build

.PHONY: deps build run test bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The main job: a generated sample file area of mixed archives, converted with the defaults.
run: build
	scripts/run-sample.sh

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	bench/run.sh

clean:
	rm -rf $(BUILD)
