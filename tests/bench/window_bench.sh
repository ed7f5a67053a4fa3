#!/usr/bin/env bash
# The game's window on the night highway for 20 s under its own virtual display (llvmpipe when
# there is no GPU), 1280x720: the autopilot drives the same lanes every run, so the chase camera
# follows the same path. Prints frames per second, the p99 frame time and the frame's figures from
# the game's exit line.
#
#   window_bench.sh [KORA] [QUALITY] [CPUS]
#     KORA     the built game (default build/dev/kora)
#     QUALITY  --quality (default 0), the 3D view at full size; or "auto": what a player gets on
#              these cores, the level the first launch's benchmark picks (the splash runs first in
#              a fresh data dir) and dynamic resolution on
#     CPUS     cores for the game and its display, e.g. 0,1 (default: all)
#   BENCH_SECONDS (default 20) the run's length; BENCH_SCALE (default 1) the 3D view's share of the
#   window at a fixed level, to tell per-pixel cost from the per-frame cost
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

picked=""
if [ "$quality" = auto ]; then
  # The first launch: the splash measures the levels behind its loading bar and stores its pick.
  DISPLAY="$display" "${pin[@]}" "$kora" --scene Splash --size 1280x720 --data-dir "$work/data" \
    >"$work/splash.log" 2>&1 &
  splash=$!
  for _ in $(seq 1 150); do
    grep -q 'Quality benchmark: .*picked' "$work/splash.log" && break
    kill -0 $splash 2>/dev/null || break
    sleep 0.2
  done
  kill -TERM $splash 2>/dev/null || true  # a background job ignores SIGINT
  wait $splash 2>/dev/null || true
  picked="$(grep -o 'Quality benchmark: .*' "$work/splash.log" | tail -n 1)"
  [ -n "$picked" ] || { echo "window_bench.sh: the splash picked no level (log: $(tail -n 3 "$work/splash.log" | tr '\n' ' '))" >&2; exit 1; }
  args=()
else
  args=(--quality "$quality" --resolution-scale "${BENCH_SCALE:-1}")
fi

# SIGINT ends the game the way closing the window does; it then logs its exit line.
DISPLAY="$display" timeout -s INT "$seconds" "${pin[@]}" "$kora" --scene HighwayNight --data-dir "$work/data" \
  --autopilot "${args[@]}" --size 1280x720 >"$work/game.log" 2>&1 || true
line="$(grep -o 'Window: .*' "$work/game.log" | tail -n 1)"
[ -n "$line" ] || { echo "window_bench.sh: no exit line (log: $(tail -n 3 "$work/game.log" | tr '\n' ' '))" >&2; exit 1; }
fps="$(echo "$line" | sed -n 's/.*(\([0-9.]*\) fps).*/\1/p')"
p99="$(echo "$line" | sed -n 's/.*p99 frame \([0-9.]*\) ms.*/\1/p')"
if [ -n "$picked" ]; then
  level="$(echo "$picked" | sed -n 's/.*picked \([0-9]*\).*/\1/p')"
  view="$(echo "$line" | sed -n 's/.*3D view \([0-9]*\)x[0-9]* of \([0-9]*\)x.*/\1 \2/p')"
  scale="$(echo "$view" | awk '{ if ($2 > 0) printf "%.2f", $1 / $2 }')"
  echo "HighwayNight auto (picked level $level, 3D view at $scale at the end)${cpus:+ on cores $cpus}: $fps fps, p99 frame $p99 ms"
  echo "  $picked"
else
  echo "HighwayNight quality $quality${cpus:+ on cores $cpus}: $fps fps, p99 frame $p99 ms"
fi
echo "  $line"
