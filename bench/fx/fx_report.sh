#!/usr/bin/env bash
# Effect figures as ratios: every routine against a memcpy of the same picture (same run),
# and pictoreel-cli fx against ImageMagick's convert doing the closest operation, whole
# process, on the same 1920x1080 picture.
# Usage: bench/fx/fx_report.sh [BUILD_DIR]   (a Release build with fx_bench and pictoreel-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bench=$build/bench/fx/fx_bench
cli=$build/cli/pictoreel-cli
runs=${RUNS:-5}

echo "== routines, CPU time, ratio to memcpy"
"$bench" --benchmark_format=csv --benchmark_min_time=0.3 2>/dev/null | awk -F, '
    /^name/ { next }
    /^"/ {
        name = $1; gsub(/"/, "", name); cpu = $4
        if (name == "BM_memcpy") base = cpu
        names[++n] = name; cpus[n] = cpu
    }
    END {
        printf "%-34s %10s %8s\n", "routine", "cpu ms", "x memcpy"
        for (i = 1; i <= n; ++i)
            printf "%-34s %10.3f %8.1f\n", names[i], cpus[i], cpus[i] / base
    }'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 1920x1080 plasma:fractal -seed 7 -depth 8 -type TrueColor "BMP3:$work/in.bmp"

# Best of $runs runs of a command: its processor time (user + system) in milliseconds, which
# a machine busy with other work disturbs far less than the wall clock.
best_ms() {
    local best=
    for _ in $(seq "$runs"); do
        local TIMEFORMAT='%3U %3S' times
        if ! times=$( { time "$@" >/dev/null 2>"$work/errors"; } 2>&1); then
            echo "failed: $* ($(cat "$work/errors"))" >&2
            exit 1
        fi
        local ms
        ms=$(awk '{ printf "%d", ($1 + $2) * 1000 }' <<<"$times")
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

compare() {
    local label=$1 effect=$2 slider=$3 magick=$4
    local ours theirs
    ours=$(best_ms "$cli" fx "$effect" --slider "$slider" "$work/in.bmp" "$work/ours.bmp")
    # shellcheck disable=SC2086
    theirs=$(best_ms convert "$work/in.bmp" $magick "BMP3:$work/theirs.bmp")
    awk -v l="$label" -v o="$ours" -v t="$theirs" -v m="$magick" \
        'BEGIN { printf "%-22s %8d %8d %6.2f   convert %s\n", l, o, t, o / t, m }'
}

echo
echo "== whole process, best of $runs, CPU ms (user + system): pictoreel-cli fx / convert"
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
