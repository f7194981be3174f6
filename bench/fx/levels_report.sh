#!/usr/bin/env bash
# Every effect (fx_every_effect_bench) of one build against another, taking turns (A B A B),
# and the newer build's plain kernels (PICTOREEL_SIMD=off) beside it: per benchmark the best
# time of each, the ratios to the older build, and the range of the ratios over the rounds.
# Usage: bench/fx/levels_report.sh OLD_BUILD_DIR NEW_BUILD_DIR [ROUNDS] [FILTER]
set -euo pipefail
old=$1/bench/fx/fx_every_effect_bench
new=$2/bench/fx/fx_every_effect_bench
rounds=${3:-2}
filter=${4:-.}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { # LABEL ROUND BINARY [ENV...]
    local label=$1 round=$2 binary=$3
    shift 3
    env "$@" "$binary" --benchmark_filter="$filter" --benchmark_min_time=0.1 \
        --benchmark_format=csv 2>/dev/null >"$work/$label.$round.csv"
}
for round in $(seq "$rounds"); do
    run old "$round" "$old"
    run new "$round" "$new"
    run plain "$round" "$new" PICTOREEL_SIMD=off
done
echo "cores: $(nproc), rounds: $rounds (old, new, new plain in turn)"
python3 - "$work" "$rounds" <<'PY'
import csv, sys, os
work, rounds = sys.argv[1], int(sys.argv[2])
times = {}
for label in ("old", "new", "plain"):
    for r in range(1, rounds + 1):
        with open(os.path.join(work, f"{label}.{r}.csv")) as f:
            lines = [l for l in f if l.startswith('"')]
        for row in csv.reader(lines):
            if row[0] == "name":
                continue
            times.setdefault(row[0], {}).setdefault(label, []).append(float(row[2]))
            times[row[0]].setdefault(label + " cpu", []).append(float(row[3]))
print(f"{'benchmark':40} {'old ms':>8} {'new ms':>8} {'new/old':>7} {'range':>13} {'cpu':>6} {'plain/old':>9}")
slower = []
for name, t in times.items():
    old, new, plain = min(t["old"]), min(t["new"]), min(t["plain"])
    per = [n / o for n, o in zip(t["new"], t["old"])]
    shown = name.replace("/real_time", "")
    cpu = min(t["new cpu"]) / min(t["old cpu"])
    cpuShown = f"{cpu:6.3f}" if "/one" in shown else "     -"
    print(f"{shown:40} {old:8.3f} {new:8.3f} {new / old:7.3f} {min(per):6.3f}-{max(per):6.3f} {cpuShown} {plain / old:9.2f}")
    if new / old > 1.05 and ("/one" not in shown or cpu > 1.05):
        slower.append(shown)
print("more than 5 % slower (best wall time, and best processor time on one thread):",
      ", ".join(slower) if slower else "none")
PY
