# The two commands of the README. Both install what they need first.
.PHONY: test run check bench build install uninstall

# Set-up, the sanitizer builds and every test, as CI runs them.
test:
	bash tools/test.sh

# Set-up, a release build, and the program.
run:
	bash tools/run.sh

# A quick plain build and test run while developing.
check:
	bash tools/setup.sh
	cmake -S . -B build/dev -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build/dev -j $$(nproc)
	xvfb-run -a ctest --test-dir build/dev -j $$(nproc) --output-on-failure

# The program's figures, in Release, each beside its floor, one line a
# figure; `make bench ALL=1` runs every other benchmark after them.
bench:
	bash tools/bench.sh $(if $(ALL),--all)

# The program for use, in build/release (as tools/run.sh builds it).
build:
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPENDREL_TESTS=OFF -DPENDREL_BENCH=OFF >/dev/null
	cmake --build build/release -j $$(nproc) --target Pendrel gogo

# For the user who runs it, in ~/.local unless PREFIX says otherwise;
# DESTDIR stages the tree below another root. Builds the program first,
# except as root where it is built already, so that root never writes into
# the user's build folder.
PREFIX ?= $(HOME)/.local
export PREFIX DESTDIR
install:
	@if [ "$$(id -u)" != 0 ] || [ ! -x build/release/app/Pendrel ]; then $(MAKE) --no-print-directory build; fi
	bash tools/install.sh install build/release/app

# Removes exactly what install put in PREFIX (below DESTDIR).
uninstall:
	bash tools/install.sh uninstall
