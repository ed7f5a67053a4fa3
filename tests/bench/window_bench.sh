#!/usr/bin/env bash
# The game's window on the night highway for 20 s under its own virtual display (llvmpipe when
# there is no GPU), 1280x720, the 3D view at full size: the autopilot drives the same lanes every
# run, so the chase camera follows the same path. Prints frames per second, the p99 frame time and
# the frame's figures from the game's exit line.
#
#   window_bench.sh [KORA] [QUALITY] [CPUS]
#     KORA     the built game (default build/dev/kora)
#     QUALITY  --quality (default 0)
#     CPUS     cores for the game and its display, e.g. 0,1 (default: all)
#   BENCH_SECONDS (default 20) the run's length; BENCH_SCALE (default 1) the 3D view's share of the
#   window, to tell per-pixel cost from the per-frame cost
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kora="$(readlink -f "${1:-$here/../../build/dev/kora}")"
quality="${2:-0}"
cpus="${3:-}"
seconds="${BENCH_SECONDS:-20}"
[ -x "$kora" ] || { echo "window_bench.sh: build the game first ($kora)" >&2; exit 2; }
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")

work="$(mktemp -d)"
display=":$((600 + RANDOM % 300))"
"${pin[@]}" Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
# SIGINT ends the game the way closing the window does; it then logs its exit line.
DISPLAY="$display" KORA_DATA_DIR="$work/data" timeout -s INT "$seconds" "${pin[@]}" "$kora" --scene HighwayNight \
  --autopilot --quality "$quality" --resolution-scale ${BENCH_SCALE:-1} --size 1280x720 >"$work/game.log" 2>&1 || true
line="$(grep -o 'Window: .*' "$work/game.log" | tail -n 1)"
[ -n "$line" ] || { echo "window_bench.sh: no exit line (log: $(tail -n 3 "$work/game.log" | tr '\n' ' '))" >&2; exit 1; }
fps="$(echo "$line" | sed -n 's/.*(\([0-9.]*\) fps).*/\1/p')"
p99="$(echo "$line" | sed -n 's/.*p99 frame \([0-9.]*\) ms.*/\1/p')"
echo "HighwayNight quality $quality${cpus:+ on cores $cpus}: $fps fps, p99 frame $p99 ms"
echo "  $line"
