#!/usr/bin/env bash
# Everything CI does, from a fresh clone: install what is missing, build the
# tree with AddressSanitizer and UndefinedBehaviorSanitizer and run every
# test; build the kit's threading tests with ThreadSanitizer and run them
# again; build the fuzz targets with clang and run each one briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

jobs=$(nproc)
fuzz_seconds=${PENDREL_FUZZ_SECONDS:-20}
display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")
# No session bus for the tests (those that need one bring their own):
# without an address, SDL's start-up has libdbus fork to launch a bus,
# and a child forked in a threaded process under the sanitizers can hang
# before it execs, and the program with it.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pendrel-test-bus
# Windows at a scale of 1, where the tests click and look, whatever the
# desktop they are run from asks (the scale's own tests set theirs).
unset GDK_SCALE PENDREL_SCALE

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: every test"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPENDREL_SANITIZE=address,undefined -DPENDREL_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"${display[@]}" ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300 \
  | tee build/asan/ctest.log

echo "== ThreadSanitizer: the kit's threading tests, the program's, and its accessibility"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPENDREL_SANITIZE=thread -DPENDREL_WERROR=ON -DPENDREL_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target kit_threads_tests kit_app_process_tests app_tests \
  Pendrel fake_gogo pendrel_text_window
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "${display[@]}" ctest --test-dir build/tsan -L "threads|app" -j "$jobs" --output-on-failure --timeout 300 \
  | tee build/tsan/ctest.log

echo "== libFuzzer: each target for ${fuzz_seconds}s"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPENDREL_FUZZ=ON -DPENDREL_TESTS=OFF -DPENDREL_BENCH=OFF \
  -DPENDREL_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_all
for target in build/fuzz/fuzz/fuzz_*; do
  [[ -x "$target" && -f "$target" ]] || continue
  name=$(basename "$target")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/corpus/${name#fuzz_}
  [[ -d "$seeds" ]] || seeds=""
  echo "-- $name"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -n 3
done
echo "fuzz: all targets ran clean"

# One closing line for both test runs together.
count() { sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1; }
asan=$(count build/asan/ctest.log); tsan=$(count build/tsan/ctest.log)
echo "tests: $(( ${asan:-0} + ${tsan:-0} )) passed, 0 failed"
