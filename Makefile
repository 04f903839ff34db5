# The two commands of README: `make run` and `make test`; `make install` for a board.
JOBS ?= $(shell nproc)
BUILD := build
RELEASE := build-release
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps build run test bench install clean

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

# A release build of the three programs, installed stripped under $(DESTDIR)$(PREFIX).
install: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(RELEASE) -j $(JOBS) --target morvel doscmd dosbin
	DESTDIR=$(DESTDIR) cmake --install $(RELEASE) --strip

clean:
	rm -rf $(BUILD) $(RELEASE)
