#!/usr/bin/env bash
# Effect figures as ratios: every routine against a memcpy of the same picture (same run),
# and pictoreel-cli fx against ImageMagick's convert doing the closest operation, whole
# process, JPEG in and out, on the same 1920x1080 picture, taking turns.
# Usage: bench/fx/fx_report.sh [BUILD_DIR]   (a Release build with fx_bench and pictoreel-cli)
# ROUTINES=REGEX picks routines (memcpy runs beside each), EFFECTS=REGEX picks whole-process rows,
# REPS=N repetitions per routine.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bench=$build/bench/fx/fx_bench
cli=$build/cli/pictoreel-cli
runs=${RUNS:-5}
reps=${REPS:-3}
routines=${ROUTINES:-.}
effects=${EFFECTS:-.}

# The median of a few repetitions, memcpy's too, and memcpy taken again right before each
# routine in the same process: one memcpy for the whole run moved every ratio as the
# machine's load drifted over the minute the routines take.
echo "== routines, wall time (they may use both cores), median of $reps, ratio to the memcpy beside it, and the goal"
names=$("$bench" --benchmark_list_tests | grep -v '^BM_memcpy$' | grep -E -- "$routines" || true)
for name in $names; do
    "$bench" --benchmark_format=csv --benchmark_min_time=0.1 --benchmark_repetitions="$reps" \
        --benchmark_report_aggregates_only=true --benchmark_filter="^(BM_memcpy|$name)\$" 2>/dev/null
done | awk -F, '
    function goal(name) {
        if (name ~ /^(fisheye|mandelbrot|julia)/) return 40
        if (name ~ /^(wave|wings|squeeze|split(round|waste)|shear|plasma|triangles|ripple|texturize|map)/) return 15
        if (name ~ /^(gaussian|split_blur|mosaic)/) return 0
        return 8
    }
    /^"[^"]*_median"/ {
        name = $1; gsub(/"/, "", name); sub(/^benchEntry\//, "", name); sub(/_median$/, "", name)
        if (name == "BM_memcpy") { base = $3; next }
        names[++n] = name; reals[n] = $3; bases[n] = base
    }
    END {
        printf "%-34s %10s %10s %8s %6s\n", "routine", "wall ms", "memcpy ms", "x memcpy", "goal"
        for (i = 1; i <= n; ++i) {
            g = goal(names[i])
            printf "%-34s %10.3f %10.3f %8.1f %6s\n", names[i], reals[i], bases[i], reals[i] / bases[i], g ? g : "-"
        }
    }'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 1920x1080 plasma:fractal -seed 7 -quality 90 "$work/in.jpg"

# One run of a command: "WALL_MS CPU_MS" (processor time, user and system, of the process
# and its children), which a loaded machine distorts far less than the wall time.
run_ms() {
    if ! /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/errors"; then
        echo "failed: $* ($(cat "$work/errors"))" >&2
        exit 1
    fi
    awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time"
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

# Ours and convert taken in turns (A B A B ...), $runs times each; the median of each.
compare() {
    local label=$1 effect=$2 slider=$3 magick=$4
    [[ $label =~ $effects ]] || return 0
    local ours=() theirs=()
    for _ in $(seq "$runs"); do
        ours+=("$(run_ms "$cli" fx "$effect" --slider "$slider" "$work/in.jpg" "$work/ours.jpg")")
        # shellcheck disable=SC2086
        theirs+=("$(run_ms convert "$work/in.jpg" $magick -quality 90 "$work/theirs.jpg")")
    done
    local o t oc tc
    o=$(printf '%s\n' "${ours[@]}" | cut -d' ' -f1 | median)
    t=$(printf '%s\n' "${theirs[@]}" | cut -d' ' -f1 | median)
    oc=$(printf '%s\n' "${ours[@]}" | cut -d' ' -f2 | median)
    tc=$(printf '%s\n' "${theirs[@]}" | cut -d' ' -f2 | median)
    awk -v l="$label" -v o="$o" -v t="$t" -v oc="$oc" -v tc="$tc" -v m="$magick" \
        'BEGIN { printf "%-22s %8d %8d %6.2f %8d %8d %6.2f   convert %s\n", l, o, t, o / t, oc, tc, oc / tc, m }'
}

echo
echo "== whole process on a 1920x1080 JPEG, median ms of $runs turns each (goal: ratio <= 0.8); load $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-22s %8s %8s %6s %8s %8s %6s\n" "effect" "ours" "convert" "ratio" "ours cpu" "cpu" "ratio"
compare "contrast 100" contrast 100 "-brightness-contrast 0x40"
compare "brightness 60" brightness 60 "-brightness-contrast 25x0"
compare "saturation 128" saturation 128 "-modulate 100,50"
compare "gaussian blur 20" "gaussian blur" 20 "-blur 0x6"
compare "split blur 3" "split blur" 3 "-blur 0x2"
compare "smooth 5" smooth 5 "-blur 0x3"
compare "mosaic 15" mosaic 15 "-scale 6.6667% -scale 1920x1080!"
compare "solarize 128" solarize 128 "-solarize 50%"
compare "posterize 64" posterize 64 "-posterize 4"
compare "color noise 100" "color noise" 100 "+noise Uniform"
compare "mono noise 100" "mono noise" 100 "+noise Uniform"
compare "wave 15" wave 15 "-wave 15x60"
compare "wave 200" wave 200 "-wave 200x800"
compare "fisheye 60" fisheye 60 "-implode -1"
compare "fisheye 100" fisheye 100 "-implode -0.5"
