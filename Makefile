# Two entry points: `make run` opens the application, `make test` runs every test layer.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

WINDOWS_BUILD_DIR ?= build-windows

.PHONY: all bootstrap configure build program run test bench package windows windows-installer clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

# Everything: the program, every test and benchmark.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The program and what its package holds, without the tests and benchmarks.
program: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tessary_package_contents

run: program
	@scripts/run-app $(BUILD_DIR)

test: build
	@scripts/run-tests $(BUILD_DIR)

# The Debian package, into $(BUILD_DIR)/package; prints its full path.
package: program
	@cd $(BUILD_DIR) && cpack -B package >/dev/null && ls $(abspath $(BUILD_DIR))/package/*.deb

bench: build
	@$(BUILD_DIR)/bench/bridge_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	@npx playwright test -c bench/pages/playwright.config.ts
	@bench/window/roundtrip.sh $(BUILD_DIR)
	@bench/startup/measure.sh $(BUILD_DIR)

# The Windows program and its tests, cross-built into $(WINDOWS_BUILD_DIR). The
# interface and the asset embedder come from the native build.
windows: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target embed_assets tessary_interface
	@scripts/windows-deps $(WINDOWS_BUILD_DIR)/deps
	@cmake -S . -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-windows.cmake \
		-DTESSARY_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS_BUILD_DIR)/deps \
		-DTESSARY_EMBED_TOOL=$(CURDIR)/$(BUILD_DIR)/tools/embed_assets \
		-DTESSARY_PREBUILT_UI=$(CURDIR)/$(BUILD_DIR)/ui-dist >/dev/null
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)

# The per-user Windows installer: $(WINDOWS_BUILD_DIR)/brellwick-tessary-<version>-setup.exe.
windows-installer: windows
	@cmake --build $(WINDOWS_BUILD_DIR) --target windows_installer
	@ls $(WINDOWS_BUILD_DIR)/brellwick-tessary-*-setup.exe

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-tsan $(BUILD_DIR)-asan $(WINDOWS_BUILD_DIR)
