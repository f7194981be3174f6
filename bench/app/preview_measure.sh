#!/usr/bin/env bash
# Whether the preview keeps time: 1080p25 from 24-megapixel photos (6000x4000 JPEG), each
# 3 s zooming in, 1-second crossfades, with a sound track, played by preview_play as the
# window's "Preview" plays it. Run on every core and under taskset -c 0,1, A B A B; prints the
# frames passed over as late and the size the preview settled on.
# Usage: bench/app/preview_measure.sh [BUILD_DIR] [WORK_DIR] [PHOTOS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=${2:-$(mktemp -d /dev/shm/preview.XXXXXX)}
count=${3:-8}
play=$build/bench/app/preview_play
[ -x "$play" ] || { echo "build preview_play first" >&2; exit 1; }
mkdir -p "$work/photos"
cd "$work"
echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ ! -f "photos/$(printf %02d "$count").jpg" ]; then
  ffmpeg -v error -y -f lavfi -i testsrc2=size=6000x4000:rate=1 -frames:v "$count" -q:v 3 \
    -start_number 1 photos/%02d.jpg
fi
seconds=$((count * 3 - (count - 1)))
[ -f sound.wav ] || ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=$seconds" \
  -ac 2 -ar 48000 sound.wav
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
for round in 1 2; do
  echo "round $round, every core:   $("$play" sound.wav photos/*.jpg 2>/dev/null)"
  echo "round $round, taskset 0,1:  $(taskset -c 0,1 "$play" sound.wav photos/*.jpg 2>/dev/null)"
done
