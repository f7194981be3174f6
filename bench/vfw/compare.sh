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

# Wall time of one run, in seconds; every run starts with nothing waiting to be written back.
once() {
  sync
  local start
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  echo "$(date +%s.%N) - $start" | bc -l
}
least() {
  if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi
}
report() {
  printf '%-34s ours %6.3f s   peer %6.3f s   ratio %.2f (goal <= %s)\n' \
    "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
}

ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 300 -c:v mjpeg -q:v 3 \
  "$work/mjpeg.avi"
# Ours and the peer take turns, so that both meet the same load; the best run of each counts.
ours= peer=
for _ in $(seq "$runs"); do
  ours=$(least "$ours" "$(once "$build/bench/vfw/vfw_decode_all" "$work/mjpeg.avi")")
  peer=$(least "$peer" "$(once ffmpeg -v error -i "$work/mjpeg.avi" -f null -)")
done
report "(a) decode 300 MJPEG 1280x720" "$ours" "$peer" 1.2

"$build/bench/vfw/vfw_write_raw" "$work/raw.avi" 1920 1080 300
ours= peer=
for _ in $(seq "$runs"); do
  ours=$(least "$ours" "$(once "$build/bench/vfw/vfw_write_raw" "$work/written.avi" 1920 1080 300)")
  peer=$(least "$peer" "$(once cp "$work/raw.avi" "$work/copy.avi")")
done
report "(b) write 300 raw 1920x1080" "$ours" "$peer" 1.5
