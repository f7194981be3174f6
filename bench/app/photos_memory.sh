#!/usr/bin/env bash
# Peak memory of the main window with a long list of large photos:
#   (e) PHOTOS photos of 4000x3000 added to the window (offscreen), then composed by
#       "Create AVI" to Motion JPEG at 1920x1080; goal: peak under 1 GB.
# Reports the peak resident size of adding the photos and reading each once, as a run does
# (the list alone), and of adding and composing them (the whole).
# Usage: bench/app/photos_memory.sh [BUILD_DIR] [WORK_DIR]   Environment: PHOTOS (default 200)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/bench/app/app_compose_photos
photos=${PHOTOS:-200}
[ -x "$program" ] || { echo "build app_compose_photos first: $program" >&2; exit 1; }
work=${2:-$(mktemp -d)}
mkdir -p "$work/in"
# The photos take a few hundred MB: they go when the script ends, however it ends.
trap 'rm -rf "$work/in" "$work"/out*.avi*' EXIT
cd "$work"

if [ ! -f in/$(printf '%03d' "$photos").jpg ]; then
  nice ffmpeg -v error -y -f lavfi -i testsrc2=size=4000x3000:rate=1 -frames:v "$photos" \
    -q:v 5 -start_number 1 in/%03d.jpg
fi
echo "$photos photos of 4000x3000, $(du -sm in | cut -f1) MB on disk"

# Prints "peak_MB wall_seconds" of one run of the program.
peak() {
  /usr/bin/time -v -o time.txt env QT_QPA_PLATFORM=offscreen "$program" "$@" >/dev/null \
    || { cat time.txt >&2; echo "failed: $*" >&2; exit 1; }
  awk -F': ' '/Maximum resident set size/ { kb = $2 }
              /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0
                                          for (i = 1; i <= n; ++i) s = s * 60 + t[i] }
              END { printf "%.0f MB, %.1f s", kb / 1024, s }' time.txt
}

echo "(e) add + read each once: $(peak --add-only out_list in/*.jpg)"
echo "(e) add + Create AVI:     $(peak out_whole in/*.jpg) (goal: peak < 1024 MB)"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of csv=p=0 out_whole.avi)
echo "    out_whole.avi: $frames frames, $(du -m out_whole.avi | cut -f1) MB"
