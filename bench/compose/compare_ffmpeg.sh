#!/usr/bin/env bash
# Whole-process comparison of `pictoreel-cli compose` with the ffmpeg command line, A B A B:
#   (a) 240 distinct 1280x720 JPEG pictures to Motion JPEG at 24 fps
#   (b) slideshow: 20 pictures x 48 frames each to Motion JPEG (ffmpeg: concat demuxer, 2 s each)
#   (c) the 240 pictures uncompressed (ffmpeg: rawvideo bgr24)
#   (d) 20 photos of 4000x3000, 75 frames each, at 1920x1080 to Motion JPEG (ffmpeg: concat
#       and scale), with our peak memory and the temporary disk we used beside the output
#   (f) the 240 pictures to MP4, H.264 at CRF 20, preset fast, with a 10-second MP3 as the
#       sound (AAC 192 kb/s), and the two files' sizes
#   (g) the photos of (d) to MP4 (H.264, CRF 20, preset medium), with both peak memories, ours
#       with --encoder-memory low, our pipeline's own (the run with Motion JPEG), and the
#       floor: x264 alone from the frames already scaled, against ffmpeg's whole recipe;
#   (g2) the same on two processors (taskset -c 0,1 for both)
#   (d') the same cropped to fill the frame (ffmpeg: scale to cover, then crop)
#   (t) a timelapse: TIMELAPSE photos of 6000x4000, one frame each, to 4K H.264 at 30 fps
#       (ffmpeg: glob pattern, scale, libx264 crf 20 preset fast; ours: quality 75, which is
#       crf 20 with the same preset), with our peak memory, and ours alone again with
#       TIMELAPSE_LONG photos to show that memory does not grow with their number
# ffmpeg gets the quantiser of our default quality (7500: q 10) and its own default threads.
# The machine's processors are printed first; run it under `taskset -c 0,1` for two.
# Usage: bench/compose/compare_ffmpeg.sh [BUILD_DIR] [WORK_DIR]
# Environment: PICTURES (default 240), SLIDES (20), SLIDE_FRAMES (48), PHOTOS (20),
# PHOTO_FRAMES (75), TIMELAPSE (1000), TIMELAPSE_LONG (4000), TIMELAPSE_CACHE (where the
# timelapse photos are kept between runs), CASES (the letters to run, default "a b c d f g t").
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=${2:-$(mktemp -d)}
cli=$build/cli/pictoreel-cli
pictures=${PICTURES:-240}
slides=${SLIDES:-20}
slideFrames=${SLIDE_FRAMES:-48}
photos=${PHOTOS:-20}
photoFrames=${PHOTO_FRAMES:-75}
timelapse=${TIMELAPSE:-1000}
timelapseLong=${TIMELAPSE_LONG:-4000}
cases=${CASES:-a b c d f g t}
quantiser=10
echo "processors: $(nproc)"

[ -x "$cli" ] || { echo "build pictoreel-cli first: $cli" >&2; exit 1; }
mkdir -p "$work/in"
cd "$work"

# Inputs: distinct pictures (moving test pattern), one large still.
if [ ! -f in/$(printf '%03d' "$pictures").jpg ]; then
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=24 -frames:v "$pictures" \
    -q:v 3 -start_number 1 in/%03d.jpg
fi
mkdir -p photos
if [ ! -f photos/$(printf '%02d' "$photos").jpg ]; then
  ffmpeg -v error -y -f lavfi -i testsrc2=size=4000x3000:rate=1 -frames:v "$photos" -q:v 3 \
    -start_number 1 photos/%02d.jpg
fi
if [ ! -f song.mp3 ]; then
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=10" -f lavfi \
    -i "anoisesrc=duration=10:amplitude=0.05" -filter_complex amix=inputs=2 -ac 2 -ar 44100 \
    -b:a 192k song.mp3
fi
all=(in/*.jpg)
slideArgs=()
: > slides.txt
for ((i = 0; i < slides; i++)); do
  slideArgs+=("${all[$i]}:$slideFrames")
  printf "file '%s'\nduration %s\n" "$work/${all[$i]}" "$(awk "BEGIN{print $slideFrames/24}")" >> slides.txt
done
# The concat demuxer takes the last picture's duration only when it is listed once more.
printf "file '%s'\n" "$work/${all[$((slides - 1))]}" >> slides.txt
photoArgs=()
: > photos.txt
for photo in photos/*.jpg; do
  photoArgs+=("$photo:$photoFrames")
  printf "file '%s'\nduration %s\n" "$work/$photo" "$(awk "BEGIN{print $photoFrames/24}")" >> photos.txt
done
printf "file '%s'\n" "$work/$photo" >> photos.txt

# Prints "wall_seconds cpu_seconds peak_kilobytes" of one command.
measure() {
  /usr/bin/time -f '%e %U %S %M' -o measure.txt "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk '{ print $1, $2 + $3, $4 }' measure.txt
}

# Runs ours_cmd and theirs_cmd A B A B; prints the wall times of each, the ratio of the wall
# time sums (the figure), for a loaded machine the ratio of the CPU time sums, and the load
# average after the runs. Leaves the larger peak memory of each side in ours_peak and
# theirs_peak (kilobytes).
compare() {
  local name=$1 goal=$2 a ac b bc a2 ac2 b2 bc2 ap ap2 bp bp2
  read -r a ac ap < <(measure "${ours_cmd[@]}")
  read -r b bc bp < <(measure "${theirs_cmd[@]}")
  read -r a2 ac2 ap2 < <(measure "${ours_cmd[@]}")
  read -r b2 bc2 bp2 < <(measure "${theirs_cmd[@]}")
  ours_peak=$((ap > ap2 ? ap : ap2))
  theirs_peak=$((bp > bp2 ? bp : bp2))
  awk -v n="$name" -v a="$a" -v b="$b" -v a2="$a2" -v b2="$b2" -v g="$goal" \
    -v c="$(awk "BEGIN { print ($ac + $ac2) / ($bc + $bc2) }")" -v l="$(cut -d' ' -f1-3 /proc/loadavg)" \
    'BEGIN { printf "%s: pictoreel %.2f s, %.2f s; ffmpeg %.2f s, %.2f s; wall ratio %.2fx (goal <= %sx); cpu ratio %.2fx; load %s\n", n, a, a2, b, b2, (a + a2) / (b + b2), g, c, l }'
}

wanted() { [[ " $cases " == *" $1 "* ]]; }

if wanted a; then
ours_cmd=("$cli" compose --quiet --codec mjpeg -o ours_a.avi "${all[@]}")
theirs_cmd=(ffmpeg -v error -y -framerate 24 -i in/%03d.jpg -c:v mjpeg -q:v $quantiser theirs_a.avi)
compare "(a) $pictures pictures to Motion JPEG" 1.2
fi

if wanted b; then
ours_cmd=("$cli" compose --quiet --codec mjpeg -o ours_b.avi "${slideArgs[@]}")
theirs_cmd=(ffmpeg -v error -y -f concat -safe 0 -i slides.txt -r 24 -fps_mode cfr -c:v mjpeg
  -q:v $quantiser theirs_b.avi)
compare "(b) slideshow $slides x $slideFrames to Motion JPEG" 0.3
fi

if wanted c; then
ours_cmd=("$cli" compose --quiet --codec raw -o ours_c.avi "${all[@]}")
theirs_cmd=(ffmpeg -v error -y -framerate 24 -i in/%03d.jpg -c:v rawvideo -pix_fmt bgr24
  theirs_c.avi)
compare "(c) $pictures pictures uncompressed" 1.5
fi
rm -f ours_*.avi theirs_*.avi

# (d) with the temporary folder of our own, to see that nothing but the output is written.
if wanted d; then
  mkdir -p out_d tmp_d
  ours_cmd=(env TMPDIR="$work/tmp_d" "$cli" compose --quiet --codec mjpeg --size 1920x1080
    -o out_d/ours_d.avi "${photoArgs[@]}")
  theirs_cmd=(ffmpeg -v error -y -f concat -safe 0 -i photos.txt -vf scale=1920:1080 -r 24
    -fps_mode cfr -c:v mjpeg -q:v $quantiser theirs_d.avi)
  compare "(d) $photos photos 4000x3000 x $photoFrames at 1920x1080 to Motion JPEG" 0.4
  peak=$ours_peak
  others=$(find out_d tmp_d -type f ! -name ours_d.avi | wc -l)
  awk -v p="$peak" -v o="$others" \
    'BEGIN { printf "(d) peak memory %.0f MB (goal < 250 MB); files beside the output: %d (goal 0)\n", p / 1024, o }'
  # Our side alone: the same photos uncompressed, one frame each (the encoder holds nothing).
  read -r _ _ ownPeak < <(measure "$cli" compose --quiet --codec raw --size 1920x1080 \
    -o out_d/raw_d.avi photos/*.jpg)
  awk -v p="$ownPeak" 'BEGIN { printf "(d) our side alone (uncompressed): peak memory %.0f MB\n", p / 1024 }'

  ours_cmd=("$cli" compose --quiet --codec mjpeg --size 1920x1080 --fit crop -o out_d/ours_d.avi
    "${photoArgs[@]}")
  theirs_cmd=(ffmpeg -v error -y -f concat -safe 0 -i photos.txt
    -vf scale=1920:1080:force_original_aspect_ratio=increase,crop=1920:1080 -r 24 -fps_mode cfr
    -c:v mjpeg -q:v $quantiser theirs_d.avi)
  compare "(d') the same cropped to fill" 0.3
  peak=$ours_peak
  awk -v p="$peak" 'BEGIN { printf "(d'"'"') peak memory %.0f MB (goal < 250 MB)\n", p / 1024 }'
  read -r _ _ ownPeak < <(measure "$cli" compose --quiet --codec raw --size 1920x1080 --fit crop \
    -o out_d/raw_d.avi photos/*.jpg)
  awk -v p="$ownPeak" 'BEGIN { printf "(d'"'"') our side alone (uncompressed): peak memory %.0f MB\n", p / 1024 }'
  rm -rf out_d tmp_d theirs_d.avi
fi

if wanted f; then
ours_cmd=("$cli" compose --quiet --crf 20 --preset fast --sound song.mp3 -o ours_f.mp4 "${all[@]}")
theirs_cmd=(ffmpeg -v error -y -framerate 24 -i in/%03d.jpg -i song.mp3 -c:v libx264 -crf 20
  -preset fast -pix_fmt yuv420p -c:a aac -b:a 192k -shortest theirs_f.mp4)
compare "(f) $pictures pictures and an MP3 to MP4 (H.264 CRF 20 fast, AAC)" 0.8
awk -v a="$(stat -c %s ours_f.mp4)" -v b="$(stat -c %s theirs_f.mp4)" \
  'BEGIN { printf "(f) size: pictoreel %d bytes, ffmpeg %d bytes, %+.1f%% (goal within 3%%)\n", a, b, (a - b) * 100 / b }'
rm -f ours_f.mp4 theirs_f.mp4
fi

# (g), and with CASES containing g2 the same on two processors (taskset -c 0,1) for both.
for variant in g g2; do
wanted $variant || continue
pin=()
[ $variant = g2 ] && pin=(taskset -c 0,1)
ours_cmd=("${pin[@]}" "$cli" compose --quiet --size 1920x1080 -o ours_g.mp4 "${photoArgs[@]}")
theirs_cmd=("${pin[@]}" ffmpeg -v error -y -f concat -safe 0 -i photos.txt -vf scale=1920:1080
  -r 24 -fps_mode cfr -c:v libx264 -crf 20 -preset medium -pix_fmt yuv420p theirs_g.mp4)
compare "($variant) $photos photos 4000x3000 x $photoFrames at 1920x1080 to MP4 (H.264 CRF 20)${pin:+ on cores 0,1}" 0.7
peak=$ours_peak
theirPeak=$theirs_peak
awk -v p="$peak" -v t="$theirPeak" -v a="$(stat -c %s ours_g.mp4)" -v b="$(stat -c %s theirs_g.mp4)" \
  -v n="$variant" 'BEGIN { printf "(%s) peak memory %.0f MB (goal < 250 MB), ffmpeg %.0f MB; size %d bytes, ffmpeg %d bytes\n", n, p / 1024, t / 1024, a, b }'
# Where the memory goes: the same run with Motion JPEG (whose encoder holds next to nothing) is
# our pipeline alone; --encoder-memory low is x264 holding fewer frames.
pipeline_cmd=("${pin[@]}" "$cli" compose --quiet --codec mjpeg --size 1920x1080 -o ours_g.avi
  "${photoArgs[@]}")
read -r _ _ pipelinePeak < <(measure "${pipeline_cmd[@]}")
ours_cmd=("${pin[@]}" "$cli" compose --quiet --encoder-memory low --size 1920x1080 -o ours_g.mp4
  "${photoArgs[@]}")
compare "($variant) the same with --encoder-memory low" 0.7
read -r _ _ lowPeak < <(measure "${ours_cmd[@]}")
awk -v p="$pipelinePeak" -v l="$lowPeak" -v a="$(stat -c %s ours_g.mp4)" -v n="$variant" \
  'BEGIN { printf "(%s) peak memory: --encoder-memory low %.0f MB, size %d bytes; the pipeline alone (Motion JPEG) %.0f MB\n", n, l / 1024, a, p / 1024 }'
# The floor: x264 alone, fed the same frames already scaled (one small y4m a photo).
if [ ! -f g1080/$(printf '%02d' "$photos").y4m ]; then
  mkdir -p g1080
  for photo in photos/*.jpg; do
    ffmpeg -v error -y -i "$photo" -vf scale=1920:1080 -pix_fmt yuv420p "g1080/$(basename "$photo" .jpg).y4m"
  done
fi
: > g1080.txt
for frame in g1080/*.y4m; do
  printf "file '%s'\nduration %s\n" "$work/$frame" "$(awk "BEGIN{print $photoFrames/24}")" >> g1080.txt
done
printf "file '%s'\n" "$work/$frame" >> g1080.txt
ours_cmd=("${pin[@]}" ffmpeg -v error -y -f concat -safe 0 -i g1080.txt -r 24 -fps_mode cfr -c:v libx264
  -crf 20 -preset medium -f null -)
compare "($variant) the floor: x264 alone (as pictoreel) against ffmpeg's whole recipe" 0.7
rm -f ours_g.mp4 ours_g.avi theirs_g.mp4
done

# (t) Smooth gradients stay small at JPEG quality 85 (-q:v 3), and 6000x4000 of them take
# 0.15 s each to make: 200 distinct photos are made by 4 ffmpeg processes at once (each with
# its own gradient seed) and linked under as many names as wanted, which costs no disk and
# reads like distinct files. They are kept in TIMELAPSE_CACHE for the next run.
timelapseCache=${TIMELAPSE_CACHE:-/tmp/pictoreel-bench-cache/timelapse}
timelapseFolder() {
  local count=$1 folder=$timelapseCache/tl_$1 source=$timelapseCache/source
  if [ ! -f "$folder/$(printf '%05d' "$count").jpg" ]; then
    mkdir -p "$source" "$folder"
    if [ ! -f "$source/3_50.jpg" ]; then
      local makers=()
      for seed in 0 1 2 3; do
        ffmpeg -v error -y -threads 2 -f lavfi \
          -i "gradients=s=6000x4000:c0=0x203050:c1=0xd09040:c2=0x40a060:nb_colors=3:speed=0.05:rate=1:seed=$seed" \
          -frames:v 50 -threads 2 -q:v 3 "$source/${seed}_%02d.jpg" &
        makers+=($!)
      done
      for maker in "${makers[@]}"; do wait "$maker" || { echo "could not make the photos" >&2; exit 1; }; done
    fi
    local sources=("$source"/*.jpg)
    for ((i = 1; i <= count; i++)); do
      ln -f "${sources[$(((i - 1) % ${#sources[@]}))]}" "$folder/$(printf '%05d' "$i").jpg"
    done
  fi
  echo "$folder"
}

if wanted t; then
  folder=$(timelapseFolder "$timelapse")
  ours_cmd=("$cli" compose --quiet --codec h264 --quality 75 --fps 30 --size 3840x2160
    -o ours_t.avi "$folder"/*.jpg)
  theirs_cmd=(ffmpeg -v error -y -framerate 30 -pattern_type glob -i "$folder/*.jpg"
    -vf scale=3840:2160 -c:v libx264 -crf 20 -preset fast theirs_t.mp4)
  compare "(t) timelapse of $timelapse photos 6000x4000 to 4K H.264" 0.5
  peak=$ours_peak theirPeak=$theirs_peak
  longFolder=$(timelapseFolder "$timelapseLong")
  ours_cmd=("$cli" compose --quiet --codec h264 --quality 75 --fps 30 --size 3840x2160
    -o ours_t.avi "$longFolder"/*.jpg)
  read -r longWall _ longPeak < <(measure "${ours_cmd[@]}")
  # Our side alone: 80 of the photos uncompressed (2 GB written), the encoder holding nothing.
  ownPhotos=("$folder"/*.jpg)
  read -r _ _ ownPeak < <(measure "$cli" compose --quiet --codec raw --fps 30 --size 3840x2160 \
    -o raw_t.avi "${ownPhotos[@]:0:80}")
  rm -f raw_t.avi
  awk -v p="$ownPeak" 'BEGIN { printf "(t) our side alone (uncompressed, 80 photos): peak memory %.0f MB\n", p / 1024 }'
  awk -v p="$peak" -v f="$theirPeak" -v l="$longPeak" -v n="$timelapseLong" -v w="$longWall" \
    'BEGIN { printf "(t) peak memory %.0f MB (goal < 1024 MB; ffmpeg %.0f MB); with %d photos %.0f MB in %.1f s\n", p / 1024, f / 1024, n, l / 1024, w }'
  rm -f ours_t.avi theirs_t.mp4
fi
