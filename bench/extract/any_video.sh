#!/usr/bin/env bash
# Whole-process comparison of `pictoreel-cli extract` with the ffmpeg command line on videos
# beyond AVI, A B A B:
#   (x1) 100 frames from the last minute of a 20-minute 1080p H.264 MP4 to PNG, against
#        ffmpeg with input seeking (-ss before -i) and ffmpeg selecting by number (-vf select),
#        with the pixels compared to ffmpeg's
#   (x2) every 25th frame of a 2-minute 1080p MP4 to JPEG, against ffmpeg -vf select
#   (x3) going to random frames of a 2-hour 1080p H.264 file as the player does, on 2 cores
#   (x4) a 10-second 480p clip to an animated GIF at 15 fps, against ffmpeg's two passes
#        (palettegen, paletteuse): size, SSIM against the source frames, still pixels kept
# The long fixtures are one minute of a plain test card (low detail, fast preset, a key frame
# every 2 s) copied end to end, so they stay small; they are kept in WORK_DIR.
# Usage: bench/extract/any_video.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=${2:-/tmp/pictoreel-any-video}
cli=$build/cli/pictoreel-cli
seek=$build/bench/extract/seek_bench
stillness=$build/bench/extract/gif_stillness
for tool in "$cli" "$seek" "$stillness"; do
  [ -x "$tool" ] || { echo "build it first: $tool" >&2; exit 1; }
done
mkdir -p "$work"
cd "$work"

# ---- fixtures ----
if [ ! -f minute.mp4 ]; then
  ffmpeg -v error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -t 60 -c:v libx264 \
    -preset superfast -crf 35 -g 50 -pix_fmt yuv420p minute.mp4
fi
join() { # join N OUT: N copies of minute.mp4, end to end
  [ -f "$2" ] && return
  for _ in $(seq "$1"); do echo "file 'minute.mp4'"; done > "$2.txt"
  ffmpeg -v error -y -f concat -i "$2.txt" -c copy "$2"
}
join 2 two-minutes.mp4
join 20 twenty-minutes.mp4
join 120 two-hours.mp4
if [ ! -f clip480.mp4 ]; then
  ffmpeg -v error -y -f lavfi -i testsrc2=size=854x480:rate=30 -t 10 -c:v libx264 -crf 18 \
    -pix_fmt yuv420p clip480.mp4
fi

seconds() { # seconds COMMAND...: wall time of the command, its output thrown away
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
fresh() { rm -rf "$1"; mkdir -p "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "cores: $(nproc)"

# ---- x1 ----
first=28500 # 19:00 at 25 frames per second
x1_ours() { fresh x1o; "$cli" extract twenty-minutes.mp4 --from $first --to $((first + 100)) \
  --format png x1o/f; }
x1_seek() { fresh x1s; ffmpeg -v error -ss 1140 -i twenty-minutes.mp4 -frames:v 100 x1s/f_%d.png; }
x1_select() { fresh x1n; ffmpeg -v error -i twenty-minutes.mp4 \
  -vf "select=between(n\,$first\,$((first + 99)))" -fps_mode passthrough -frames:v 100 \
  x1n/f_%d.png; }
for round in 1 2; do
  o=$(seconds x1_ours); s=$(seconds x1_seek); n=$(seconds x1_select)
  echo "x1 round $round: ours $o s, ffmpeg -ss $s s ($(ratio "$o" "$s")x, goal <= 1.0), " \
    "ffmpeg select $n s ($(ratio "$o" "$n")x, goal <= 0.05)"
done
same=0
for i in $(seq 100); do
  a=$(ffmpeg -v error -i "x1o/f_$i.png" -f rawvideo -pix_fmt rgb24 - | md5sum)
  b=$(ffmpeg -v error -i "x1n/f_$i.png" -f rawvideo -pix_fmt rgb24 - | md5sum)
  [ "$a" = "$b" ] && same=$((same + 1))
done
echo "x1 pixels: $same of 100 frames the same as ffmpeg's decode by number"

# ---- x2 ----
x2_ours() { fresh x2o; "$cli" extract two-minutes.mp4 --every 25 --format jpg x2o/f; }
x2_ffmpeg() { fresh x2f; ffmpeg -v error -i two-minutes.mp4 -vf "select=not(mod(n\,25))" \
  -fps_mode passthrough x2f/f_%d.jpg; }
for round in 1 2; do
  o=$(seconds x2_ours); f=$(seconds x2_ffmpeg)
  echo "x2 round $round: ours $o s ($(ls x2o | wc -l) files), ffmpeg $f s ($(ls x2f | wc -l)" \
    "files): $(ratio "$o" "$f")x, goal <= 1.0"
done

# ---- x3 ----
for round in 1 2; do
  echo "x3 round $round, 2 cores, key frame every 2 s: $(taskset -c 0,1 "$seek" two-hours.mp4 30)" \
    "(goal < 0.25 s)"
done

# ---- x4 ----
x4_ours() { rm -f ours.gif; "$cli" extract clip480.mp4 --format agif --fps 15 ours.gif; }
x4_ffmpeg() {
  ffmpeg -v error -y -i clip480.mp4 -vf fps=15,palettegen palette.png
  ffmpeg -v error -y -i clip480.mp4 -i palette.png -lavfi "fps=15[x];[x][1:v]paletteuse" \
    ffmpeg.gif
}
for round in 1 2; do
  o=$(seconds x4_ours); f=$(seconds x4_ffmpeg)
  echo "x4 round $round: ours $o s, ffmpeg $f s"
done
ssim() { # ssim GIF: mean SSIM of its frames against the source at 15 fps
  ffmpeg -i "$1" -i clip480.mp4 -lavfi \
    "[0:v]format=rgb24,setpts=N[a];[1:v]fps=15,format=rgb24,setpts=N[b];[a][b]ssim" \
    -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p'
}
ffmpeg -v error -y -i clip480.mp4 -vf fps=15 -f rawvideo -pix_fmt rgb24 source.rgb
for gif in ours.gif ffmpeg.gif; do
  ffmpeg -v error -y -i "$gif" -fps_mode cfr -r 15 -f rawvideo -pix_fmt rgb24 "$gif.rgb"
  echo "x4 $gif: $(stat -c %s "$gif") bytes, SSIM $(ssim "$gif"), $("$stillness" source.rgb \
    "$gif.rgb" 854 480 || true)"
done
