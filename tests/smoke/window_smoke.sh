#!/usr/bin/env bash
# Starts the real window under Xvfb (Mesa's software renderer), renders RenderTest for two seconds,
# writes a screenshot and checks it is not blank and that the HUD title drew as text; then a night
# highway play that ends long before its --at, whose screenshot must come at the game over.
set -euo pipefail
kora=${1:-build/dev/kora}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
KORA_DATA_DIR="$out/data" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$kora" --scene RenderTest --screenshot "$out/render.png" --at 2 --quiet 2>"$out/render.log"
# Without a sound card (Xvfb machines have none) the sound libraries must keep their complaints to
# themselves: the game's own line says it.
if grep -E "^(ALSA lib|AL lib)" "$out/render.log"; then exit 1; fi
python3 "$here/png_check.py" "$out/render.png" --text 20 15 320 70 255 255 255

# A car whose battery lasts a few seconds (a copy of the content with a greedy buggy) and no crashes:
# the play always ends Out Of Battery, and game time then stands still.
cp -r "$here/../../content" "$out/content"
sed -i 's/"type": "Kora_PlayerHandler", "energyConsumption": [0-9.]*/"type": "Kora_PlayerHandler", "energyConsumption": 60/' \
  "$out/content/prefabs/Kora_Buggy.json"
KORA_CONTENT_DIR="$out/content" KORA_DATA_DIR="$out/data-early" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$kora" --scene HighwayNight --autopilot --no-crash --screenshot "$out/early.png" --at 600 2>"$out/early.log"
grep -q "Screenshot at the game over (OutOfBattery)" "$out/early.log" || { cat "$out/early.log"; exit 1; }
python3 "$here/png_check.py" "$out/early.png" --text 460 82 360 50 255 255 255  # the panel's title

# The night highway at every quality level: each level draws with its own shader variants, and one
# that fails to build falls back to the full shader, which looks right and costs its full price, so
# the log is what tells.
for q in 0 1 2; do
  KORA_DATA_DIR="$out/data-q$q" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
    "$kora" --scene HighwayNight --autopilot --quality "$q" --screenshot "$out/q$q.png" --at 2 2>"$out/q$q.log"
  if grep -E "does not (compile|link)" "$out/q$q.log"; then exit 1; fi
  python3 "$here/png_check.py" "$out/q$q.png"
done

KORA_DATA_DIR="$out/data" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$kora" --scene UiTest --script "$here/../../content/scripts/ui_panels.txt" --quiet
echo "window smoke test passed"
