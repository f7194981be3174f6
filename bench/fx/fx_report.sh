#!/usr/bin/env bash
# Effect figures as ratios: every routine against a memcpy of the same picture (same run),
# and pictoreel-cli fx against ImageMagick's convert doing the closest operation, whole
# process, JPEG in and out, on the same 1920x1080 picture, taking turns.
# Usage: bench/fx/fx_report.sh [BUILD_DIR]   (a Release build with fx_bench and pictoreel-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bench=$build/bench/fx/fx_bench
cli=$build/cli/pictoreel-cli
runs=${RUNS:-5}

echo "== routines, wall time (they may use both cores), ratio to memcpy beside the goal"
"$bench" --benchmark_format=csv --benchmark_min_time=0.3 2>/dev/null | awk -F, '
    function goal(name) {
        if (name ~ /^(fisheye|mandelbrot|julia)/) return 40
        if (name ~ /^(wave|wings|squeeze|split(round|waste)|shear|plasma|triangles|ripple|texturize|map)/) return 15
        if (name ~ /^(BM_memcpy|gaussian|split_blur|seamless|mosaic)/) return 0
        return 8
    }
    /^name/ { next }
    /^"/ {
        name = $1; gsub(/"/, "", name); sub(/^benchEntry\//, "", name); real = $3
        if (name == "BM_memcpy") base = real
        names[++n] = name; reals[n] = real
    }
    END {
        printf "%-34s %10s %8s %6s\n", "routine", "wall ms", "x memcpy", "goal"
        for (i = 1; i <= n; ++i) {
            g = goal(names[i])
            printf "%-34s %10.3f %8.1f %6s\n", names[i], reals[i], reals[i] / base, g ? g : "-"
        }
    }'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 1920x1080 plasma:fractal -seed 7 -quality 90 "$work/in.jpg"

# One wall-clock time of a command, in milliseconds.
wall_ms() {
    local start end
    start=$(date +%s%N)
    if ! "$@" >/dev/null 2>"$work/errors"; then
        echo "failed: $* ($(cat "$work/errors"))" >&2
        exit 1
    fi
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# Ours and convert taken in turns (A B A B ...), $runs times each; the median of each.
compare() {
    local label=$1 effect=$2 slider=$3 magick=$4
    local ours=() theirs=()
    for _ in $(seq "$runs"); do
        ours+=("$(wall_ms "$cli" fx "$effect" --slider "$slider" "$work/in.jpg" "$work/ours.jpg")")
        # shellcheck disable=SC2086
        theirs+=("$(wall_ms convert "$work/in.jpg" $magick -quality 90 "$work/theirs.jpg")")
    done
    local o t
    o=$(printf '%s\n' "${ours[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    t=$(printf '%s\n' "${theirs[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    awk -v l="$label" -v o="$o" -v t="$t" -v m="$magick" \
        'BEGIN { printf "%-22s %8d %8d %6.2f   convert %s\n", l, o, t, o / t, m }'
}

echo
echo "== whole process on a 1920x1080 JPEG, median wall ms of $runs turns each (goal: ratio <= 0.8)"
printf "%-22s %8s %8s %6s\n" "effect" "ours" "convert" "ratio"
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
