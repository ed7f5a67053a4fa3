#!/usr/bin/env bash
# Starts the real window under Xvfb (Mesa's software renderer), renders RenderTest for two seconds of
# game time, writes a screenshot and checks it is not blank and that the HUD title drew as text.
set -euo pipefail
kora=${1:-build/dev/kora}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
KORA_DATA_DIR="$out/data" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$kora" --scene RenderTest --screenshot "$out/render.png" --at 2 --quiet
python3 "$here/png_check.py" "$out/render.png" --text 20 15 320 70 255 255 255
KORA_DATA_DIR="$out/data" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$kora" --scene UiTest --script "$here/../../content/scripts/ui_panels.txt" --quiet
echo "window smoke test passed"
