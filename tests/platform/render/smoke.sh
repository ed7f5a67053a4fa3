#!/usr/bin/env bash
# Renders a scene under a virtual display, takes a screenshot at 2 s of game time and checks it is
# a real frame (not blank, not black). CI runs it after the build.
#
#   smoke.sh                                   # the render viewer from $BUILD_DIR (default build/dev)
#   smoke.sh build/dev/kora --scene RenderTest # any program taking --screenshot FILE --at SECONDS
#
# SMOKE_OUT names the PNG (default: a temporary file). Needs xvfb-run and python3.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD_DIR:-$here/../../../build/dev}"
out="${SMOKE_OUT:-$(mktemp -d)/smoke.png}"
if [ "$#" -eq 0 ]; then
  set -- "$build/tests/platform/render/kora_render_viewer" --scene RenderTest
fi
if [ ! -x "$1" ]; then
  echo "smoke.sh: $1 is not an executable (build it first or set BUILD_DIR)" >&2
  exit 2
fi
rm -f "$out"
timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$@" --screenshot "$out" --at 2
if [ ! -s "$out" ]; then
  echo "smoke.sh: no screenshot was written to $out" >&2
  exit 1
fi
python3 "$here/../../smoke/png_check.py" "$out"
