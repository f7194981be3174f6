#!/usr/bin/env bash
# What x264's memory settings cost: each candidate encodes the same pre-rendered frames (a
# y4m, so that only x264 runs) at three CRFs around the one asked for; the line gives its
# size, PSNR and SSIM against the frames, wall time and peak memory at that CRF, and its size
# at the first candidate's PSNR (log-size interpolated between the CRFs), which is the fair
# figure: a shorter lookahead also changes the rate.
# Usage: bench/compose/x264_settings.sh FRAMES.y4m PRESET CRF PARAMS...
#   each PARAMS is an -x264-params string ("-" for x264's own defaults); the first is the
#   reference. Prefix with `taskset -c 0,1` for two cores, and run under the bench lock.
#   REF_PSNR=dB compares against a PSNR measured before (a candidate whose rate moved far
#   needs CRFs of its own to bracket it).
set -euo pipefail
frames=$1 preset=$2 crf=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "bytes psnr ssim wall peak_mb" of one encode.
encode() {
  local params=$1 q=$2 out=$work/out.mp4
  local extra=()
  [ "$params" != - ] && extra=(-x264-params "$params")
  /usr/bin/time -f '%e %M' -o "$work/time.txt" ffmpeg -v error -y -i "$frames" -c:v libx264 \
    -preset "$preset" -crf "$q" "${extra[@]}" "$out"
  local quality
  quality=$(ffmpeg -hide_banner -i "$out" -i "$frames" \
    -lavfi "[0][1]psnr" -f null - 2>&1 >/dev/null | grep -o 'average:[0-9.]*' | tail -1)
  local ssim
  ssim=$(ffmpeg -hide_banner -i "$out" -i "$frames" -lavfi "[0][1]ssim" -f null - 2>&1 |
    grep -o 'All:[0-9.]*' | tail -1)
  read -r wall peak < "$work/time.txt"
  echo "$(stat -c %s "$out") ${quality#average:} ${ssim#All:} $wall $((peak / 1024))"
}

referencePsnr=${REF_PSNR:-}
for params in "$@"; do
  lines=()
  for q in $((crf - 1)) "$crf" $((crf + 1)); do
    lines+=("$q $(encode "$params" "$q")")
  done
  [ -n "$referencePsnr" ] || referencePsnr=$(echo "${lines[1]}" | cut -d' ' -f3)
  printf '%s\n' "${lines[@]}" | awk -v p="$params" -v ref="$referencePsnr" -v crf="$crf" '
    { q[NR] = $1; size[NR] = $2; psnr[NR] = $3; ssim[NR] = $4; wall[NR] = $5; peak[NR] = $6 }
    END {
      # Size at the reference PSNR, from the two CRFs whose PSNRs bracket it (or the nearest pair).
      i = (ref >= psnr[2]) ? 1 : 2
      t = (ref - psnr[i + 1]) / (psnr[i] - psnr[i + 1])
      atRef = exp(log(size[i + 1]) + t * (log(size[i]) - log(size[i + 1])))
      printf "%-48s crf %d: %9d bytes, PSNR %.3f dB, SSIM %.5f, %.2f s, %d MB; at PSNR %.3f: %9.0f bytes\n",
        p, crf, size[2], psnr[2], ssim[2], wall[2], peak[2], ref, atRef
    }'
done
