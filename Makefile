# The two commands of the README. Both install what they need first.
.PHONY: test run check bench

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

# Every benchmark, in Release, beside its floor.
bench:
	bash tools/bench.sh
