# Two entry points: `make run` opens the application, `make test` runs every test layer.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all bootstrap configure build run test bench package clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-app $(BUILD_DIR)

test: build
	@scripts/run-tests $(BUILD_DIR)

# The Debian package, into $(BUILD_DIR)/package.
package: build
	@cd $(BUILD_DIR) && cpack -B package >/dev/null && ls package/*.deb

bench: build
	@$(BUILD_DIR)/bench/bridge_bench
	@npx playwright test -c bench/pages/playwright.config.ts
	@bench/window/roundtrip.sh $(BUILD_DIR)
	@bench/startup/measure.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-tsan $(BUILD_DIR)-asan
