#!/usr/bin/env bash
# Compares gogo with Debian's lame on the same generated 10-minute stereo
# 44.1 kHz WAV, at equal settings, in one run: the two programs take turns
# (the order swapping every round) so that a busy machine slows both
# alike. Then times gogo reporting its progress on a pipe against gogo
# not asked to, the same way. Then measures gogo's peak memory on the 10-minute file and on a
# 60-minute one, which should be the same: gogo streams. Last, kills gogo
# with SIGKILL at random moments of short encodes, as the program does to
# skip a file or stop a run, and counts the files left behind once one
# more encode ran in the folder, which should be none.
#
#   bench/encoder/run.sh            (ROUNDS=5, KILLS=1000 by default)
#   ROUNDS=9 KILLS=3000 bench/encoder/run.sh
#
# For each program: the median and the best of the wall times, and the
# median of the CPU (user) times, which a machine busy with other work
# disturbs least; the ratios are gogo's over lame's. Then the read calls
# each made, and whether the two MP3s are the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${PENDREL_BENCH_BUILD:-$root/build/bench-encoder}
rounds=${ROUNDS:-5}
kills=${KILLS:-1000}

command -v lame >/dev/null || { echo "run.sh: lame is missing (tools/setup.sh installs it)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENDREL_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_encoder >/dev/null
gogo=$build/app/gogo
measure=$build/bench/encoder/bench_measure

work=$(mktemp -d "${TMPDIR:-/tmp}/gogo-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
echo "== making the test sounds in $work"
"$build/bench/encoder/bench_make_sound" "$work/ten.wav" 10
"$build/bench/encoder/bench_make_sound" "$work/sixty.wav" 60

# median FILE COLUMN / best FILE COLUMN: of the numbers in that column.
median() {
	awk -v c="$2" '{ print $c }' "$1" | sort -n \
		| awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
best() {
	awk -v c="$2" '{ print $c }' "$1" | sort -n | head -n 1
}
ratio() {
	awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# compare NAME "GOGO COMMAND" "LAME COMMAND": alternating runs, medians, ratio.
compare() {
	local name=$1 a=$2 b=$3
	: > "$work/a.times"
	: > "$work/b.times"
	for ((i = 0; i < rounds; i++)); do
		if ((i % 2 == 0)); then
			$measure $a >> "$work/a.times"
			$measure $b >> "$work/b.times"
		else
			$measure $b >> "$work/b.times"
			$measure $a >> "$work/a.times"
		fi
	done
	local wa wb ba bb ua ub ra rb
	wa=$(median "$work/a.times" 1); wb=$(median "$work/b.times" 1)
	ba=$(best "$work/a.times" 1); bb=$(best "$work/b.times" 1)
	ua=$(median "$work/a.times" 2); ub=$(median "$work/b.times" 2)
	ra=$(median "$work/a.times" 4); rb=$(median "$work/b.times" 4)
	printf '%s\n' "$name"
	printf '  wall, median   gogo %7.2f s  lame %7.2f s  ratio %s\n' "$wa" "$wb" "$(ratio "$wa" "$wb")"
	printf '  wall, best     gogo %7.2f s  lame %7.2f s  ratio %s\n' "$ba" "$bb" "$(ratio "$ba" "$bb")"
	printf '  cpu, median    gogo %7.2f s  lame %7.2f s  ratio %s\n' "$ua" "$ub" "$(ratio "$ua" "$ub")"
	printf '  read calls     gogo %9d  lame %9d\n' "$ra" "$rb"
	# At equal settings the two MP3s of a 16-bit file are the same bytes.
	if cmp -s "$work/out/ten.mp3" "$work/out/lame.mp3"; then
		printf '  the MP3s are byte for byte the same\n'
	else
		printf '  the MP3s differ\n'
	fi
}

# The lame program also runs a ReplayGain analysis by default, which gogo
# does not ask of the library (its other settings are the library's
# defaults, the same as the program's): equal settings are lame with
# --noreplaygain. The last row shows lame as it runs when called plainly.
echo "== speed, 10 minutes of stereo 44.1 kHz, $rounds alternating runs each"
compare "128 kbit/s joint stereo (lame --noreplaygain)" \
	"$gogo -b 128 -m j -o $work/out $work/ten.wav" \
	"lame --quiet --noreplaygain -b 128 -m j $work/ten.wav $work/out/lame.mp3"
compare "-nopsy against lame -q 9 --noreplaygain" \
	"$gogo -nopsy -b 128 -o $work/out $work/ten.wav" \
	"lame --quiet --noreplaygain -q 9 -b 128 $work/ten.wav $work/out/lame.mp3"
compare "128 joint against plain lame, which adds ReplayGain" \
	"$gogo -b 128 -m j -o $work/out $work/ten.wav" \
	"lame --quiet -b 128 -m j $work/ten.wav $work/out/lame.mp3"

# The progress lines for a bar: the same gogo with GOGO_PROGRESS_FD naming
# a pipe that a reader drains, and without it, taking turns as above. The
# reporting should cost nothing measurable (a ratio within 1.01).
echo "== progress reporting, 10 minutes of stereo 44.1 kHz, $rounds alternating runs each"
: > "$work/quiet.times"
: > "$work/told.times"
told() {
	GOGO_PROGRESS_FD=3 $measure "$gogo" -o "$work/out" "$work/ten.wav" 3> >(wc -l > "$work/lines") \
		>> "$work/told.times"
}
for ((i = 0; i < rounds; i++)); do
	if ((i % 2 == 0)); then
		$measure "$gogo" -o "$work/out" "$work/ten.wav" >> "$work/quiet.times"
		told
	else
		told
		$measure "$gogo" -o "$work/out" "$work/ten.wav" >> "$work/quiet.times"
	fi
done
sleep 0.2	# for the last reader to count
wq=$(median "$work/quiet.times" 1); wt=$(median "$work/told.times" 1)
bq=$(best "$work/quiet.times" 1); bt=$(best "$work/told.times" 1)
uq=$(median "$work/quiet.times" 2); ut=$(median "$work/told.times" 2)
printf '  wall, median   reporting %7.2f s  not %7.2f s  ratio %s\n' "$wt" "$wq" "$(ratio "$wt" "$wq")"
printf '  wall, best     reporting %7.2f s  not %7.2f s  ratio %s\n' "$bt" "$bq" "$(ratio "$bt" "$bq")"
printf '  cpu, median    reporting %7.2f s  not %7.2f s  ratio %s\n' "$ut" "$uq" "$(ratio "$ut" "$uq")"
printf '  lines read in the last run: %s\n' "$(cat "$work/lines")"

echo "== peak memory of gogo (resident, KiB)"
for length in ten sixty; do
	read -r wall user rss reads < <($measure "$gogo" -o "$work/out" "$work/$length.wav")
	printf '%-6s minutes  %8d KiB  (%.1f s)\n' "$([[ $length == ten ]] && echo 10 || echo 60)" "$rss" "$wall"
done
read -r wall user rss reads < <($measure lame --quiet -b 128 -m j "$work/sixty.wav" "$work/out/lame.mp3")
printf 'lame, 60 minutes  %8d KiB  (%.1f s)\n' "$rss" "$wall"

# Each road in a folder of its own: a file without a name until it is
# complete, and a hidden name from the start (as on a file system without
# unnamed files). A third of a second of sound: the kills land anywhere in
# the run, its start and its end included.
echo "== SIGKILL at random moments, $kills kills on each road"
leftovers=0
for road in unnamed hidden; do
	mkdir "$work/kill-$road"
	"$build/bench/encoder/bench_make_sound" "$work/kill-$road/song.wav" 0.005
	option=()
	[[ $road == hidden ]] && option=(--without-unnamed-files)
	if [[ $road == unnamed ]]; then
		echo "output without a name until it is complete"
	else
		echo "output with a hidden name from the start"
	fi
	"$build/bench/encoder/bench_kill_stress" "$gogo" "$work/kill-$road/song.wav" "$kills" "${option[@]}" \
		|| leftovers=1
done
exit $leftovers
