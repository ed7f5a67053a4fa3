#!/usr/bin/env bash
# Frames per second, draw calls and time to the first frame of RenderTest and of a 200-object scene
# at 1280x720 under a virtual display (llvmpipe when no GPU), at quality levels 0, 1 and 2. Each
# case runs RUNS times (default 3) and the best run is kept, since other work on the machine slows
# the software rasteriser. Prints one line per case.
#
#   render_bench.sh            # the viewer from $BUILD_DIR (default build/dev)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD_DIR:-$here/../../../build/dev}"
viewer="$build/tests/platform/render/kora_render_viewer"
runs="${RUNS:-3}"
seconds="${SECONDS_PER_RUN:-4}"
[ -x "$viewer" ] || { echo "render_bench.sh: build kora_render_viewer first ($viewer)" >&2; exit 2; }
for scene in "--scene RenderTest" "--objects 200"; do
  for q in 0 1 2; do
    best=""
    bestFps=0
    for _ in $(seq "$runs"); do
      # shellcheck disable=SC2086
      line=$(timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$viewer" --bench --seconds "$seconds" --quality "$q" $scene 2>/dev/null | grep '^scene=' || true)
      fps=$(echo "$line" | sed -n 's/.*fps=\([0-9.]*\).*/\1/p')
      if [ -n "$fps" ] && awk "BEGIN{exit !($fps > $bestFps)}"; then best="$line"; bestFps="$fps"; fi
    done
    echo "${best:-$scene quality=$q: no result}"
  done
done
