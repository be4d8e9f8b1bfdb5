# Front door: `make run` and `make test` install what a fresh Debian 12 machine lacks, build, and go.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
JOBS ?= $(shell nproc)

PACKAGES := cmake ninja-build g++ make qt6-base-dev qt6-base-dev-tools libgl-dev \
            libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xauth mawk clang-format
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test pictures bench clean format check-format

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQB_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display is set: Quillbrook is a desktop program and needs one (try: xvfb-run make run)."; exit 1; \
	fi
	./$(BUILD_DIR)/app/quillbrook

# After the tests, one line for each test that was skipped, with the reason it gave (the line after its
# "Skipped" in ctest's log): the tests of the real capture samples skip where ../shared/real-samples is absent.
SKIPPED_TESTS := awk '/: Skipped$$/ { getline why; next } \
  /^\[  SKIPPED \] [^ ]+ \(/ { n++; line[n] = $$4 ": " (why == "" ? "(no reason given)" : why); why = "" } \
  END { for (i = 1; i <= n; i++) print "Skipped " line[i] }' Testing/Temporary/LastTest.log

test: build
	@echo "cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)"; \
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS); status=$$?; \
	$(SKIPPED_TESTS); exit $$status

# The README's pictures (docs/*.png), made again by the windows themselves after a change to them.
pictures: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quillbrook-pictures
	./$(BUILD_DIR)/bench/quillbrook-pictures docs/heart.cap docs

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD_DIR)
