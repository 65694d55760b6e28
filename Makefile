# Thin layer over CMake; see README.md.
JOBS ?= $(shell nproc)
export JOBS
# Browser test files at a time: each keeps Chromium and a program busy, about two CPUs' worth.
E2E_JOBS := $(shell j=$$(( $(JOBS) / 2 )); [ $$j -ge 1 ] || j=1; echo $$j)
# Checkouts in different folders share ccache entries when paths are taken relative to this one.
export CCACHE_BASEDIR := $(CURDIR)
BUILD := build
ASAN_BUILD := build-asan
WIN_BUILD := build-win
# Wine keeps its prefix inside the Windows build, so nothing outside the checkout changes.
WINE_ENV := WINEDEBUG=-all WINEPREFIX=$(CURDIR)/$(WIN_BUILD)/wine

.PHONY: dist setup build run test test-linux test-unit test-asan test-e2e test-fuzz fuzz bench soak vostrel clean windows test-windows test-windows-konsole test-windows-anzeige

setup:
	@scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Serves a copy of the demo courses, so a learner's progress never lands in the source tree.
run: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target pelmora pelmora_assets pelmora_vendor
	@scripts/demo_basis $(BUILD)/kurse
	cd $(BUILD)/kurse && ../pelmora/pelmora

vostrel: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vostrel vostrel_assets vostrel_vendor
	@mkdir -p $(BUILD)/werkstatt
	cd $(BUILD)/werkstatt && ../vostrel/vostrel

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCH=OFF -DIN_UNITS=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The test files run side by side, each with its own programs, folders and browser.
test-e2e: build
	@if [ -d tests/e2e ] && ls tests/e2e/*.test.mjs >/dev/null 2>&1; then node --test --test-concurrency=$(E2E_JOBS) tests/e2e/; fi

# Every fuzzer for a few seconds in the tests, a minute each on demand.
test-fuzz: setup
	scripts/fuzz 5

fuzz: setup
	scripts/fuzz 60

# The long forms of two tests that `make test` runs briefly: 200 rounds of 32 clients on the real
# runner (about a minute), and a 1.5 GB video streamed to the real builder (its files live in a temp folder that
# the test removes).
soak: build
	cd $(BUILD) && LAST_RUNDEN=200 ./tests/last_test --gtest_filter='Load.*'
	cd $(BUILD) && VIDEO_MB=1536 ./tests/video_hochladen_test --gtest_filter='*BigVideo*'

# Release build, every benchmark in bench/, one table of figures against their baselines.
bench: setup
	scripts/bench

# Both programs as Windows executables (mingw-w64, static), with their templates and static
# folders, in build-win/pelmora and build-win/vostrel.
windows:
	@scripts/setup windows
	@[ -f $(WIN_BUILD)/CMakeCache.txt ] || cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/windows_mingw.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=OFF -DIN_UNITS=ON
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The unit and HTTP tests as Windows programs under Wine, then the real programs under Wine, in
# two lanes side by side, each with a Wine prefix (and so a Wine session) of its own: ctest and
# the console tests in one, the folder dialog's test and then the learner's browser test in the
# other. The dialog's test needs a session on its X server: a program joining a session that
# started without a display shows no window. So its lane first ends a session left from an
# earlier run (whose X server is gone) and ends its own before the browser test. Its prefix is
# a copy of the prepared one, made once (about 1 s and 700 MB), in which Wine is told that no
# window manager runs: otherwise it waited for one 2 s each time a window closed, 4 s for
# every answer of the dialog.
# The prefix is made once before ctest starts tests in parallel; first starts race otherwise.
# Wine's server and system programs, started with a session's first program, keep that
# program's standard output and error open, so ctest waited for such a test until the session
# ended (a few seconds of tests showed as 139 s). The session starts here instead, its server
# kept for 10 s after the last program (one still running from before is waited for first).
WINESERVER := $(WINE_ENV) /usr/lib/wine/wineserver64
WINE_ANZEIGE := $(WIN_BUILD)/wine-anzeige
WINE_ANZEIGE_ENV := WINEDEBUG=-all WINEPREFIX=$(CURDIR)/$(WINE_ANZEIGE)
WINE_NEU_ENV := WINEDEBUG=-all WINEPREFIX=$(CURDIR)/$(WINE_ANZEIGE).neu
test-windows: windows
	@[ -f $(WIN_BUILD)/wine/system.reg ] || $(WINE_ENV) /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
	@# Copied once its server has ended, so that its registry is on disk.
	@grep -qs '"Managed"="N"' $(WINE_ANZEIGE)/user.reg || { $(WINESERVER) -w; rm -rf $(WINE_ANZEIGE) $(WINE_ANZEIGE).neu && \
	  cp -a $(WIN_BUILD)/wine $(WINE_ANZEIGE).neu && \
	  $(WINE_NEU_ENV) /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 && \
	  $(WINE_NEU_ENV) /usr/lib/wine/wineserver64 -w && mv $(WINE_ANZEIGE).neu $(WINE_ANZEIGE); }
	@$(MAKE) --no-print-directory -j2 --output-sync=target test-windows-konsole test-windows-anzeige

test-windows-konsole:
	@$(WINESERVER) -p10 </dev/null >/dev/null 2>&1 || { $(WINESERVER) -w; $(WINESERVER) -p10 </dev/null >/dev/null 2>&1; }
	@$(WINE_ENV) /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(WINE_ENV) node --test --test-concurrency=1 $(filter-out %/dialog.test.mjs,$(wildcard tests/windows/*.test.mjs))
	@$(WINESERVER) -k </dev/null >/dev/null 2>&1 || true

test-windows-anzeige:
	@$(WINE_ANZEIGE_ENV) /usr/lib/wine/wineserver64 -k </dev/null >/dev/null 2>&1 || true
	$(WINE_ANZEIGE_ENV) node --test tests/windows/dialog.test.mjs
	@$(WINE_ANZEIGE_ENV) /usr/lib/wine/wineserver64 -k </dev/null >/dev/null 2>&1 || true
	$(WINE_ANZEIGE_ENV) PELMORA_STARTER=/usr/lib/wine/wine64 PELMORA_BIN=$(CURDIR)/$(WIN_BUILD)/pelmora/pelmora.exe \
	  node --test tests/e2e/lernen.test.mjs

# Release packages from fresh build folders: build-dist/ gets the Linux tarball and .deb,
# build-dist-win/ the Windows zip (its libraries from build-win/deps).
dist:
	@scripts/setup windows
	rm -rf build-dist build-dist-win
	cmake -S . -B build-dist -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF
	cmake --build build-dist -j $(JOBS)
	cd build-dist && cpack
	cmake -S . -B build-dist-win -DCMAKE_TOOLCHAIN_FILE=cmake/windows_mingw.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF -DWINDOWS_DEPS=$(CURDIR)/$(WIN_BUILD)/deps
	cmake --build build-dist-win -j $(JOBS)
	cd build-dist-win && cpack
	@ls -l build-dist/*.tar.gz build-dist/*.deb build-dist-win/*.zip


# Cheapest first, so a broken tree fails fast: the unit and HTTP tests, the browser tests on
# the same build, the fuzzers (a clang build), the sanitizer build, which compiles everything
# once more and runs every test slower, and last the Windows build with its tests under Wine.
# `make test-linux` is all of it but the Windows part, for a machine without Wine.
test-linux: test-unit test-e2e test-fuzz test-asan

test: test-linux test-windows

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz build-rel $(WIN_BUILD)
