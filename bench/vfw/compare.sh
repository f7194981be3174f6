#!/usr/bin/env bash
# Whole-process wall time of the AVI services against their peers, in the same run:
#  (a) decoding every frame of a 1280x720, 300-frame Motion JPEG AVI through AVIStreamGetFrame
#      against `ffmpeg -i FILE -f null -`;
#  (b) writing 300 uncompressed 1920x1080 frames against `cp` of a file of the same size.
# Usage: bench/vfw/compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/vfw-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Best of RUNS wall times, in seconds.
best() {
  local best=
  for _ in $(seq "$runs"); do
    local start end took
    sync # every run starts with nothing waiting to be written back
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}
report() {
  printf '%-34s ours %6.3f s   peer %6.3f s   ratio %.2f (goal <= %s)\n' \
    "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
}

ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 300 -c:v mjpeg -q:v 3 \
  "$work/mjpeg.avi"
ours=$(best "$build/bench/vfw/vfw_decode_all" "$work/mjpeg.avi")
peer=$(best ffmpeg -v error -i "$work/mjpeg.avi" -f null -)
report "(a) decode 300 MJPEG 1280x720" "$ours" "$peer" 1.2

ours=$(best "$build/bench/vfw/vfw_write_raw" "$work/raw.avi" 1920 1080 300)
peer=$(best cp "$work/raw.avi" "$work/copy.avi")
report "(b) write 300 raw 1920x1080" "$ours" "$peer" 1.5
