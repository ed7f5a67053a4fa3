#!/usr/bin/env bash
# The browser stage of ./test.sh: builds the game for the browser (tools/build-web.sh installs what
# it needs and reuses its cached libraries), runs the browser smoke test in headless Chromium, and
# then the same night highway in the desktop window, so both frame rates come from the same run.
#   tests/web/web_stage.sh [DESKTOP_KORA]     (screenshots and the page's log: build/web/smoke)
set -euo pipefail
cd "$(dirname "$0")/../.."
kora=${1:-build/dev/kora}
tools/build-web.sh
out=build/web/smoke
rm -rf "$out"
mkdir -p "$out"
timeout 900 /usr/bin/python3 tests/web/browser_smoke.py build/web "$out"
if [ -x "$kora" ]; then
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  # 3 s to settle and 10 s measured in the browser: the window's line covers the same 13 s.
  KORA_DATA_DIR="$data" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$kora" --scene HighwayNight \
    --screenshot "$out/desktop-highway-night.png" --at 13 >"$out/desktop.log" 2>&1 || { cat "$out/desktop.log"; exit 1; }
  echo "night highway on desktop: $(grep -o 'Window: [0-9]* frames in [0-9.]* s ([0-9.]* fps)' "$out/desktop.log")"
fi
echo "web stage passed"
