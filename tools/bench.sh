#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all, each beside the floor
# it is measured against. Figures depend on the machine and its load: run
# them on a quiet one and compare figures of the same run only.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
# PENDREL_BENCH_BUILD names another build folder (one per engineer).
build=${PENDREL_BENCH_BUILD:-build/bench}
# The benchmarks start applications, which tell the desktop of themselves
# (a hidden desktop entry): in the build's folders, not the user's.
export XDG_DATA_HOME="$PWD/$build/desktop/data" XDG_CONFIG_HOME="$PWD/$build/desktop/config"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENDREL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_messaging bench_roster bench_windows bench_lists bench_app bench_bare_window bench_map_wait Pendrel gogo

for bench in messaging roster lists; do
  echo "== $bench"
  "$build/bench/$bench/bench_$bench" --benchmark_min_time=0.5
done
echo "== app (on one CPU), then several encoders at once (on every CPU)"
"$build/bench/app/bench_app" --benchmark_min_time=0.5 --benchmark_filter='-Four|Real'
"$build/bench/app/bench_app" --all-cpus --benchmark_filter='Four|Real'
echo "== windows (offscreen, then sdl under Xvfb)"
"$build/bench/windows/bench_windows" --benchmark_min_time=0.5
PENDREL_BENCH_DISPLAY=sdl xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  "$build/bench/windows/bench_windows" --benchmark_min_time=0.5
echo "== encoder"
PENDREL_BENCH_BUILD="$build" bash bench/encoder/run.sh
echo "== program start"
PENDREL_BENCH_BUILD="$build" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  bash bench/app/startup.sh
