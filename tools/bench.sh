#!/usr/bin/env bash
# Builds the benchmarks in Release and measures the program's figures,
# each beside the floor it is measured against, one line a figure:
#
#	FIGURE: program MEDIAN (LOWEST-HIGHEST) / floor MEDIAN (LOWEST-HIGHEST) = RATIO (N rounds)
#
# the program and its floor taking turns round by round in one run:
# - the start to the first frame on the screen, and the idle resident
#   memory, at scales 1 and 2, beside a bare SDL and pango window
#   (bench/app/startup.sh, under Xvfb);
# - a run of 1,000 files with an encoder that exits at once, a file, on one
#   CPU (pinned with taskset: one encoder) and on every CPU (as many
#   encoders), beside posix_spawn and waitpid loops; folders of 1,000 to
#   100,000 sound files added, beside readdir and a sort; lists of 1,000
#   to 1,000,000 paths opened, and the memory a path, beside getline into a
#   vector (bench/model/ModelBench.cpp).
# The figures of one CPU, and the folders and lists, run on the core that
# was idlest over a second before they start (PENDREL_BENCH_CPU names
# another). Figures depend on the machine and its load: compare figures of
# the same run only.
#
#	tools/bench.sh          the figures above, in a few minutes
#	tools/bench.sh --all    then every other benchmark too (the kit's
#	                        messaging, roster, lists and windows, the
#	                        program's queue and real runs, gogo beside lame)
set -euo pipefail
cd "$(dirname "$0")/.."

all=0
case "${1:-}" in
	"") ;;
	--all) all=1 ;;
	*) echo "usage: tools/bench.sh [--all]" >&2; exit 2 ;;
esac

bash tools/setup.sh
# PENDREL_BENCH_BUILD names another build folder (one per engineer).
build=${PENDREL_BENCH_BUILD:-build/bench}
export PENDREL_BENCH_BUILD=$build
# The benchmarks start applications, which tell the desktop of themselves
# (a hidden desktop entry): in the build's folders, not the user's.
export XDG_DATA_HOME="$PWD/$build/desktop/data" XDG_CONFIG_HOME="$PWD/$build/desktop/config"
# -ac: the start's figures run the programs as an unprivileged user when
# the bench runs as root (bench/app/startup.sh).
display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -ac")
cores=$(nproc)

# A machine busier than it has cores slows every figure and widens its
# spread: said once, before the figures.
loaded() {
	awk -v cores="$cores" '$1 > cores {printf "%s", $1; found = 1} END {exit !found}' /proc/loadavg
}
if load=$(loaded); then
	echo "bench: the load average is $load, above the $cores cores: figures will be slower and wider"
fi

targets=(Pendrel gogo bench_bare_window bench_map_wait bench_model bench_exit_at_once)
((all)) && targets+=(bench_messaging bench_roster bench_windows bench_lists bench_app bench_encoder)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENDREL_TESTS=OFF >/dev/null
# At most six jobs: the build shares the machine with whatever runs on it.
cmake --build "$build" -j "$((cores < 6 ? cores : 6))" --target "${targets[@]}" >/dev/null

# The core that was idlest over a second, of those this process may use.
idlest_core() {
	local allowed before after
	allowed=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)
	before=$(grep '^cpu[0-9]' /proc/stat)
	sleep 1
	after=$(grep '^cpu[0-9]' /proc/stat)
	awk -v allowed="$allowed" '
		BEGIN {
			n = split(allowed, ranges, ",")
			for (i = 1; i <= n; i++) {
				if (split(ranges[i], ends, "-") == 1)
					ends[2] = ends[1]
				for (c = ends[1]; c <= ends[2]; c++)
					may[c] = 1
			}
		}
		{ core = substr($1, 4) + 0; idle = $5 + $6 }
		NR == FNR { first[core] = idle; next }
		core in may && (best == "" || idle - first[core] > most) { best = core; most = idle - first[core] }
		END { print best }' <(echo "$before") <(echo "$after")
}
core=${PENDREL_BENCH_CPU:-$(idlest_core)}

# A benchmark that fails says why in its own lines; the others still run,
# and the status tells.
failed=0
echo "== the program beside its floors (median (lowest-highest round) / floor's = ratio of the medians)"
"${display[@]}" bash bench/app/startup.sh || failed=1
echo "== on core $core alone"
taskset -c "$core" "$build/bench/model/bench_model" run folder list || failed=1
echo "== on every CPU"
"$build/bench/model/bench_model" run || failed=1
if load=$(loaded); then
	echo "bench: the load average was $load at the end, above the $cores cores"
fi
((all)) || exit "$failed"

for bench in messaging roster lists; do
  echo "== $bench"
  "$build/bench/$bench/bench_$bench" --benchmark_min_time=0.5
done
echo "== app (on one CPU), then several encoders at once (on every CPU)"
"$build/bench/app/bench_app" --benchmark_min_time=0.5 --benchmark_filter='-Four|Real'
"$build/bench/app/bench_app" --all-cpus --benchmark_filter='Four|Real'
echo "== windows (offscreen, then sdl under Xvfb)"
"$build/bench/windows/bench_windows" --benchmark_min_time=0.5
PENDREL_BENCH_DISPLAY=sdl "${display[@]}" "$build/bench/windows/bench_windows" --benchmark_min_time=0.5
echo "== encoder"
bash bench/encoder/run.sh || failed=1
exit "$failed"
