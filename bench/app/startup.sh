#!/usr/bin/env bash
# The program's start, beside a bare SDL window with a line of pango text
# (bench/app/BareWindow.cpp), on a real display (Xvfb), measured from
# outside, the two taking turns round by round, at a scale of 1 and of 2
# (PENDREL_SCALE=2, which both take: a window of twice the pixels each way,
# text rendered at the scaled size):
# - start until shown: from just before the program starts until its first
#   frame is on the screen: the X server maps its window (MapNotify, seen
#   by bench_map_wait) and then a pixel near the window's bottom left
#   corner, 4,270 points in, shows the panel grey both programs paint there
#   (bench_map_wait -d reads it back every millisecond). The map alone
#   comes before anything is drawn in the window;
# - CPU until shown: the CPU time of the process's threads once it shows;
# - wake-ups when idle: the voluntary context switches of all its threads
#   per second, over IDLE seconds after it settled;
# - resident memory when idle (VmRSS).
# Both run as the person who uses them: when the bench runs as root, as an
# unprivileged user (nobody), since the libraries beneath keep caches for a
# user and not for root (Xlib's compose table); the display must then take
# that user's connections (tools/bench.sh starts Xvfb with -ac).
# Each figure is a line: the program's median over the rounds, with the
# lowest and the highest round, beside the floor's, and the ratio of the
# medians. RUNS rounds (9), IDLE seconds idle (2) after SETTLE (1);
# VERBOSE=1 prints every round too.
# Aims against the floor: start at most 1.2 times (1.3 at a scale of 2), no
# wake-ups, memory at most 1.15 times. At 2 the windows reach 1082x762
# pixels from the screen's top left corner, which must hold them. Every
# wait here is bounded: a program that shows no window or no frame in
# time, or does not end on SIGTERM, is killed and named.
set -euo pipefail
build=${PENDREL_BENCH_BUILD:-build/bench}
pendrel=$build/app/Pendrel
bare=$build/bench/app/bench_bare_window
mapwait=$build/bench/app/bench_map_wait
rounds=${RUNS:-9}
idle=${IDLE:-2}
settle=${SETTLE:-1}
# The program installs its list type in the user's MIME database at its
# first start; give it a database of its own, not the user's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
as_user=()
if (($(id -u) == 0)) && id nobody >/dev/null 2>&1; then
	as_user=(-u nobody)
	mkdir -p "$work/home"
	chown nobody "$work/home"
	chmod 755 "$work"
fi
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_CACHE_HOME=$work/home/cache
mkdir -p "$HOME"
# A scale of 1 as on an ordinary desktop: no variable names one (and Xvfb
# has no Xft.dpi); the rounds at 2 name theirs.
unset PENDREL_SCALE GDK_SCALE
ticks=$(getconf CLK_TCK)

# The voluntary context switches of all the process's threads.
switches() {
	local total=0 count file
	for file in /proc/"$1"/task/*/status; do
		count=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$file" 2>/dev/null || true)
		total=$((total + ${count:-0}))
	done
	echo "$total"
}

# The CPU time of the process's threads in microseconds: from the
# scheduler's own count (schedstat, in nanoseconds) where the kernel keeps
# one, else user and system time, which come in clock ticks (10 ms here,
# a quarter of the whole figure).
cpu() {
	local stats=(/proc/"$1"/task/*/schedstat)
	if [[ -r ${stats[0]} ]]; then
		cat "${stats[@]}" 2>/dev/null | awk '{ns += $1} END {print int(ns / 1000)}'
	else
		awk -v hz="$ticks" '{sub(/^.*\) /, ""); print int(($12 + $13) * 1000000 / hz)}' "/proc/$1/stat"
	fi
}

failed=0
# One round of one program: appends "start cpu wakeups rss" to its file.
round() { # name title program scale
	local name=$1 title=$2 program=$3 scale=$4 fifo=$work/line pid us cpu0 before after rss status
	local -a environment=()
	((scale == 1)) || environment=(PENDREL_SCALE="$scale")
	rm -f "$fifo"
	mkfifo "$fifo"
	env "${environment[@]}" "$mapwait" -t 20 -l 120 -d "$((4 * scale)),$((270 * scale)),d8d8d8" \
		"${as_user[@]}" "$title" "$program" >"$fifo" 2>>"$work/errors" &
	local waiter=$!
	exec 3<"$fifo"
	if ! read -r -t 30 -u 3 pid us; then
		exec 3<&-
		kill -TERM "$waiter" 2>/dev/null || true
		wait "$waiter" 2>/dev/null || true
		echo "  $name: no window \"$title\" shown; $(tail -n 1 "$work/errors")"
		failed=1
		return
	fi
	exec 3<&-
	cpu0=$(cpu "$pid")
	sleep "$settle"
	before=$(switches "$pid")
	sleep "$idle"
	after=$(switches "$pid")
	rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
	kill -TERM "$waiter"
	status=0
	wait "$waiter" || status=$?
	if ((status != 0)); then
		echo "  $name: $(tail -n 1 "$work/errors")"
		failed=1
	fi
	echo "$us $cpu0 $(awk -v n=$((after - before)) -v s="$idle" 'BEGIN {printf "%.1f", n / s}') $rss" \
		>>"$work/$name"
}

# The median of a column of a program's rounds.
median() { # name column
	awk -v c="$2" '{print $c}' "$work/$1" | sort -g | awk '{v[NR] = $1}
		END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

echo "== start of the program (sdl under Xvfb), beside the bare window: $rounds rounds, idle over $idle s"
# A first round of each at each scale, not counted: the program's first
# start installs its list type, and neither has its files in the page
# cache yet. The scales take turns too, so that a change in the machine's
# load falls on both alike.
for scale in 1 2; do
	round warm-up "Bare window" "$bare" "$scale"
	round warm-up "Pendrel 1.2" "$pendrel" "$scale"
done
for ((i = 0; i < rounds; i++)); do
	for scale in 1 2; do
		round "bare-$scale" "Bare window" "$bare" "$scale"
		round "pendrel-$scale" "Pendrel 1.2" "$pendrel" "$scale"
	done
done
for scale in 1 2; do
	[[ -s $work/bare-$scale && -s $work/pendrel-$scale ]] || exit 1
done

# One line of a figure at a scale: the medians of the rounds of the
# program and of the floor, the lowest and the highest round of each
# beside it, and the ratio of the medians.
figure() { # name scale column unit divisor
	awk -v name="$1" -v unit="$4" -v divisor="$5" -v c="$3" -v programs="$work/pendrel-$2" \
		-v floors="$work/bare-$2" '
		function number(v) {
			return sprintf(v >= 100 || v <= -100 ? "%.0f" : v >= 10 || v <= -10 ? "%.1f" : "%.2f", v)
		}
		function sorted(file, values,    n, i, j, v) {
			n = 0
			while ((getline line < file) > 0) {
				split(line, fields, " ")
				values[++n] = fields[c] / divisor
			}
			close(file)
			for (i = 2; i <= n; i++) {
				v = values[i]
				for (j = i - 1; j >= 1 && values[j] > v; j--)
					values[j + 1] = values[j]
				values[j + 1] = v
			}
			return n
		}
		function median(values, n) {
			return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
		}
		BEGIN {
			np = sorted(programs, p); nf = sorted(floors, f)
			mp = median(p, np); mf = median(f, nf)
			printf "%s: program %s %s (%s-%s) / floor %s %s (%s-%s) = %s (%d rounds)\n", name,
				number(mp), unit, number(p[1]), number(p[np]), number(mf), unit, number(f[1]),
				number(f[nf]), (mf > 0 ? number(mp / mf) : "-"), (np < nf ? np : nf)
		}'
}

for scale in 1 2; do
	figure "start to first frame, scale $scale" "$scale" 1 ms 1000
	figure "CPU to first frame, scale $scale" "$scale" 2 ms 1000
	figure "idle resident memory, scale $scale" "$scale" 4 MiB 1024
	figure "idle wake-ups, scale $scale" "$scale" 3 /s 1
done
if [[ -n ${VERBOSE:-} ]]; then
	for scale in 1 2; do
		for name in bare pendrel; do
			echo "  $name at $scale, rounds (start us, cpu us, wake-ups/s, KiB):" \
				"$(tr '\n' ';' <"$work/$name-$scale")"
		done
	done
fi
exit "$failed"
