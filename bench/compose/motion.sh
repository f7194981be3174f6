#!/usr/bin/env bash
# Motion and transitions against ffmpeg, whole process, A B A B in one run.
#   (m) 20 photos of 4000x3000, 3 s each at 25 fps, 1920x1080, each zooming in by 1.2, 1-second
#       crossfades, H.264 CRF 20 preset fast: 20 x 75 - 19 x 25 = 1025 frames (41 s). Ours:
#       --motion zoom-in --transition crossfade --codec h264 --quality 75 (CRF 20, preset fast).
#       ffmpeg, the usual recipe: each photo one input, crop=4000:2250 to the frame's shape,
#       zoompan=z='1+0.2*on/74':d=75:x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':s=1920x1080:fps=25,
#       chained by xfade=transition=fade:duration=1:offset=2k, libx264 -crf 20 -preset fast.
#       Run on every core and under taskset -c 0,1; wall time ratio, peak memory, frame count.
#       Beside them, the floor: x264 alone (ffmpeg -f rawvideo -c:v libx264 -crf 20 -preset fast)
#       encoding our 1025 frames, pre-rendered to a yuv420p file, as a ratio to ffmpeg's recipe;
#       and our own memory, the same show written with the raw codec (no encoder's buffers).
#   Smoothness, on lossless output (uncompressed AVI) decoded by ffmpeg to grey and measured
#   by motion_measure: a slow pan (0.3 output px a frame) and a slow zoom over a 4000x3000
#   picture of soft marks; a 0.6x picture of one-pixel lines panned slowly. ffmpeg's zoompan
#   doing the same pan is measured beside ours.
# Usage: bench/compose/motion.sh [BUILD_DIR] [WORK_DIR] [SPACE_DIR]   (WORK_DIR best in
# /dev/shm; SPACE_DIR, /tmp unless given, takes the 6.4 GB raw video and 3.2 GB of frames)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=${2:-$(mktemp -d /dev/shm/motion.XXXXXX)}
space=$(mktemp -d "${3:-/tmp}/motion-frames.XXXXXX")
trap 'rm -rf "$space"' EXIT
cli=$build/cli/pictoreel-cli
measure_tool=$build/bench/compose/motion_measure
[ -x "$cli" ] && [ -x "$measure_tool" ] || { echo "build pictoreel-cli and motion_measure first" >&2; exit 1; }
mkdir -p "$work/photos"
cd "$work"
echo "cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ ! -f photos/20.jpg ]; then
  ffmpeg -v error -y -f lavfi -i testsrc2=size=4000x3000:rate=1 -frames:v 20 -q:v 3 \
    -start_number 1 photos/%02d.jpg
fi
ours=()
inputs=()
filter=""
for i in $(seq 1 20); do
  photo=photos/$(printf %02d "$i").jpg
  ours+=("$photo@3")
  inputs+=(-i "$photo")
  filter+="[$((i - 1)):v]crop=4000:2250,zoompan=z='1+0.2*on/74':d=75:x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':s=1920x1080:fps=25,format=yuv420p,settb=1/25[z$i];"
done
last=z1
for i in $(seq 2 20); do
  filter+="[$last][z$i]xfade=transition=fade:duration=1:offset=$(((i - 1) * 2))[x$i];"
  last=x$i
done
filter=${filter%;}

# Prints "wall_seconds peak_kilobytes" of one command.
measure() {
  /usr/bin/time -f '%e %M' -o measure.txt "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  cat measure.txt
}

frames_of() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"
}

# Sets `command` to our (m) run: ours_m CODEC OUTPUT [PREFIX...].
ours_m() {
  local codec=$1 output=$2
  shift 2
  command=("$@" "$cli" compose --quiet --fps 25 --size 1920x1080 --motion zoom-in --transition
    crossfade --transition-seconds 1 --codec "$codec" --quality 75 -o "$output" "${ours[@]}")
}

# Our frames of (m) as the encoder takes them, for x264 alone.
ours_m raw "$space/ours_raw.avi"
"${command[@]}"
ffmpeg -v error -y -i "$space/ours_raw.avi" -pix_fmt yuv420p -f rawvideo "$space/frames.yuv"
rm -f "$space/ours_raw.avi"

run_m() {
  local label=$1 a am b bm c cm a2 am2 b2 bm2 c2 cm2 rm
  shift
  local command ours_cmd raw_cmd
  ours_m h264 ours_m.avi "$@"
  ours_cmd=("${command[@]}")
  ours_m raw "$space/ours_raw.avi" "$@"
  raw_cmd=("${command[@]}")
  local theirs_cmd=("$@" ffmpeg -v error -y "${inputs[@]}" -filter_complex "$filter" -map "[$last]"
    -c:v libx264 -crf 20 -preset fast -pix_fmt yuv420p theirs_m.mp4)
  local floor_cmd=("$@" ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 25
    -i "$space/frames.yuv" -c:v libx264 -crf 20 -preset fast floor_m.mp4)
  read -r a am < <(measure "${ours_cmd[@]}")
  read -r b bm < <(measure "${theirs_cmd[@]}")
  read -r c cm < <(measure "${floor_cmd[@]}")
  read -r a2 am2 < <(measure "${ours_cmd[@]}")
  read -r b2 bm2 < <(measure "${theirs_cmd[@]}")
  read -r c2 cm2 < <(measure "${floor_cmd[@]}")
  read -r _ rm < <(measure "${raw_cmd[@]}")
  rm -f "$space/ours_raw.avi"
  awk -v n="$label" -v a="$a" -v b="$b" -v a2="$a2" -v b2="$b2" -v am="$am" -v am2="$am2" \
    -v bm="$bm" -v bm2="$bm2" -v fo="$(frames_of ours_m.avi)" -v ft="$(frames_of theirs_m.mp4)" \
    -v c="$c" -v c2="$c2" -v cm="$cm" -v cm2="$cm2" -v rm="$rm" \
    -v l="$(cut -d' ' -f1-3 /proc/loadavg)" \
    'BEGIN { printf "(m) %s: pictoreel %.1f s, %.1f s; ffmpeg %.1f s, %.1f s; wall ratio %.2fx (goal <= 0.3x); peak memory pictoreel %.0f MB, ffmpeg %.0f MB (goal < 400 MB); frames %d and %d (goal 1025); load %s\n", n, a, a2, b, b2, (a + a2) / (b + b2), (am > am2 ? am : am2) / 1024, (bm > bm2 ? bm : bm2) / 1024, fo, ft, l
      printf "    floor, x264 alone on our frames: %.1f s, %.1f s, %.2fx ffmpeg, %.0f MB; pictoreel with the raw codec: %.0f MB\n", c, c2, (c + c2) / (b + b2), (cm > cm2 ? cm : cm2) / 1024, rm / 1024 }'
  rm -f ours_m.avi theirs_m.mp4 floor_m.mp4
}
run_m "every core"
run_m "taskset -c 0,1" taskset -c 0,1

# Smoothness. The pan travels 1920 x strength output pixels over its frames.
"$measure_tool" marks marks.png 4000 3000
"$measure_tool" lines lines.png 3250 1828
grey() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt gray -; }
"$cli" compose --quiet --fps 25 --size 1920x1080 --motion pan-left --motion-strength 0.02328 \
  --codec raw -o pan.avi marks.png:150
echo "pan, pictoreel (goal: jitter < 0.03, none repeated, none backward): $(grey pan.avi | "$measure_tool" track 1920 1080)"
rm -f pan.avi
ffmpeg -v error -y -i marks.png -vf "crop=4000:2250,zoompan=z=1.02328:d=150:x='on*0.6107':y='(ih-ih/zoom)/2':s=1920x1080:fps=25" \
  -c:v rawvideo -pix_fmt bgr24 pan_ffmpeg.avi
echo "pan, ffmpeg zoompan: $(grey pan_ffmpeg.avi | "$measure_tool" track 1920 1080)"
rm -f pan_ffmpeg.avi
"$cli" compose --quiet --fps 25 --size 1920x1080 --motion zoom-in --motion-strength 0.2 \
  --codec raw -o zoom.avi marks.png:150
echo "zoom, pictoreel (goal: off geometric < 0.01 %): $(grey zoom.avi | "$measure_tool" track 1920 1080)"
rm -f zoom.avi
"$cli" compose --quiet --fps 25 --size 1920x1080 --motion pan-left --motion-strength 0.01547 \
  --codec raw -o lines.avi lines.png:100
echo "one-pixel lines at 0.6x, pictoreel (goal < 0.1): $(grey lines.avi | "$measure_tool" window 1920 1080)"
rm -f lines.avi
