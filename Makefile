# make run          - install what building and running need, build, open the window
# make test         - install what the tests need too, check the format, build, run every test
#                     headless, then run them all again under AddressSanitizer and UBSan
# make bench        - the speed and memory figures against their targets
# make fuzz         - fuzz the number reading, the form's parsing and the CLI's CSV reading
# make package      - build orvasta_<version>-1_amd64.deb, lintian-clean (make package-check: prove
#                     it on fresh roots)
# make screenshots  - the README's pictures of the tabs and of the reports
# make install      - install into PREFIX (default /usr/local)
# make windows      - cross-build for Windows: build-windows/OrvASTA-<version>-setup.exe and
#                     -portable.zip (Qt for Windows is built once per machine, into ORVASTA_CACHE)
#                     signed, every program, DLL, the uninstaller and the installer, when
#                     ORVASTA_SIGN_PKCS12 names a certificate (.pfx/.p12) and
#                     ORVASTA_SIGN_PASSWORD_FILE a file holding its password; timestamped by
#                     ORVASTA_SIGN_TIMESTAMP_URL (an RFC 3161 server) when given
# make test-windows - every test program of the Windows build under Wine, headless, orvasta-cli
#                     in a console, and the build signed with a certificate made for the test
# make windows-installer-check - install, start, use and remove the installer under Wine
# make windows-source - the sources of everything the Windows installer carries
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
LAUNCHER = $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache,)
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

.PHONY: all setup-run setup-test build-run build run test check-format test-plain test-sanitized clean \
  fuzz bench package package-check screenshots install windows test-windows windows-source \
  windows-installer-check

all: build

setup-run:
	@sh scripts/setup.sh run

setup-test:
	@sh scripts/setup.sh test

# The programs alone: without the tests, so without Qt Test and Qt PDF. The same tree as the
# tests', which switch the tests back on. Every build is a preset of CMakePresets.json. Both
# programs, so that cmake --install $(BUILD_DIR) finds everything it installs.
build-run: setup-run
	@cmake --preset run -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target orvasta orvasta-cli
	@echo "build-run: the window program is $(BUILD_DIR)/app/orvasta, the command line $(BUILD_DIR)/cli/orvasta-cli"

run: build-run
	cd assets && ../$(BUILD_DIR)/app/orvasta

build: setup-test
	@cmake --preset dev -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: check-format test-plain test-sanitized

check-format: setup-test
	@clang-format-14 --dry-run --Werror $(SOURCES)

test-plain: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitized: setup-test
	@cmake --preset asan -B $(SANITIZE_DIR) $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# Fuzzes for a bounded time (FUZZ_SECONDS per target).
FUZZ_SECONDS ?= 60
fuzz:
	@sh scripts/setup.sh fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) sh fuzz/run.sh

# Speed and memory against their targets, in a Release build of its own; prints every figure.
BENCH_DIR ?= build-bench
bench:
	@sh scripts/setup.sh bench
	@cmake --preset bench -B $(BENCH_DIR) $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@sh bench/run.sh $(BENCH_DIR)

# The Debian package, built for /usr with its dependencies computed from the binaries.
PACKAGE_DIR ?= build-package
package:
	@sh scripts/setup.sh package
	@cmake --preset package -B $(PACKAGE_DIR) $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PACKAGE_DIR) -j $(JOBS)
	@rm -f $(PACKAGE_DIR)/orvasta_*.deb
	@cd $(PACKAGE_DIR) && cpack -G DEB
	@sh packaging/debian/check-deb.sh $(PACKAGE_DIR)
	@ls $(PACKAGE_DIR)/orvasta_*.deb

# Builds the package in one fresh Debian 12 root and checks it in a second one that gets only the
# package (as root, with scripts/fresh-root.sh, from the committed HEAD; $(PACKAGE_CHECK_DIR)
# carries the package across).
PACKAGE_CHECK_DIR ?= build-package-check
package-check:
	rm -rf $(PACKAGE_CHECK_DIR) && mkdir -p $(PACKAGE_CHECK_DIR)
	sh scripts/fresh-root.sh -s $(PACKAGE_CHECK_DIR) sh -c 'make package && cp build-package/orvasta_*.deb /root/share/'
	sh scripts/fresh-root.sh -s $(PACKAGE_CHECK_DIR) sh -c 'sh scripts/check-package.sh /root/share/orvasta_*.deb'

SCREENSHOT_DIR ?= build-screenshots
screenshots:
	@sh scripts/setup.sh screenshots
	@cmake --preset screenshots -B $(SCREENSHOT_DIR) $(LAUNCHER) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SCREENSHOT_DIR) -j $(JOBS) --target orvasta screenshots
	@sh scripts/screenshots.sh $(SCREENSHOT_DIR) docs/screenshots

# The desktop entry names the image folder under the prefix configured here.
INSTALL_DIR ?= build-install
install: setup-run
	@cmake --preset install -B $(INSTALL_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(LAUNCHER) \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(INSTALL_DIR) -j $(JOBS)
	cmake --install $(INSTALL_DIR)

# Windows, cross-built from Debian's own source packages and tested under Wine.
WINDOWS_DIR ?= build-windows
WINDOWS_DEPS = $$(sh scripts/windows-deps.sh | tail -n 1)
# The signing settings reach scripts/windows-sign.sh from the environment or make's command line.
export ORVASTA_SIGN_PKCS12 ORVASTA_SIGN_PASSWORD_FILE ORVASTA_SIGN_TIMESTAMP_URL
windows:
	@sh scripts/setup.sh windows
	@JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" sh scripts/windows-build.sh $(WINDOWS_DIR) >/dev/null && echo "windows: libraries in $(WINDOWS_DEPS)"
	@ls $(WINDOWS_DIR)/OrvASTA-*-setup.exe $(WINDOWS_DIR)/OrvASTA-*-portable.zip

# The reports the Windows tests write are read back by the Linux build's tests.
test-windows: windows build
	@sh scripts/windows-test.sh $(WINDOWS_DIR) "$(WINDOWS_DEPS)" $(BUILD_DIR)
	@sh scripts/windows-sign-test.sh $(WINDOWS_DIR) "$(WINDOWS_DEPS)"

# Installs the setup.exe in a new Wine prefix, starts and uses the installed programs (against
# the Linux build's orvasta-cli), uninstalls; the portable zip from a path with accents.
windows-installer-check: windows build
	@sh scripts/windows-installer-check.sh $(WINDOWS_DIR) $(BUILD_DIR)/cli/orvasta-cli

windows-source: windows
	@sh scripts/windows-source.sh $(WINDOWS_DIR) "$(WINDOWS_DEPS)" \
	  "$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(WINDOWS_DIR)/cmake/CMakeCache.txt)"

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(PACKAGE_DIR) $(SCREENSHOT_DIR) \
	  $(INSTALL_DIR) build-fuzz $(WINDOWS_DIR)
