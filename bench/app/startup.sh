#!/usr/bin/env bash
# The program's start, against a bare SDL window with a line of pango text
# (bench/app/BareWindow.cpp), on a real display (Xvfb): the time from the
# start until its window shows on the screen, and its resident memory
# once idle. Aim: at most 1.3 times the floor's time, and under 25 MB.
set -euo pipefail
build=${PENDREL_BENCH_BUILD:-build/bench}
pendrel=$build/app/Pendrel
bare=$build/bench/app/bench_bare_window
runs=${RUNS:-5}
# The program installs its list type in the user's MIME database at its
# first start; give it a database of its own, not the user's.
desktop=$(mktemp -d)
trap 'rm -rf "$desktop"' EXIT
export XDG_DATA_HOME=$desktop/data XDG_CONFIG_HOME=$desktop/config

measure() { # title program
	local title=$1 program=$2 total=0 rss=0
	for ((i = 0; i < runs; i++)); do
		local start end pid
		start=$(date +%s%N)
		"$program" >/dev/null 2>&1 &
		pid=$!
		# xdotool's own --sync polls only twice a second.
		until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do :; done
		end=$(date +%s%N)
		total=$((total + (end - start) / 1000))
		sleep 1
		rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
		kill "$pid"
		wait "$pid" 2>/dev/null || true
	done
	printf '  %-12s start to shown %6d us (mean of %d)   resident when idle %6d KiB\n' \
		"$title" $((total / runs)) "$runs" "$rss"
}

echo "== start of the program (sdl under Xvfb)"
measure "Bare window" "$bare"
measure "Pendrel 1.2" "$pendrel"
