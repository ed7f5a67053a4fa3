#!/usr/bin/env bash
# A script whose last steps are a screenshot and quit: the game must not close before the PNG is
# written (a frame's pixels are read when it is swapped in, at the start of the next frame).
#
#   script_screenshot.sh KORA
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kora="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'wait 1\nscreenshot %s\nquit\n' "$work/last.png" >"$work/shot.kscript"
timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$kora" --scene MainMenu --size 1280x720 \
  --data-dir "$work/data" --script "$work/shot.kscript" >"$work/log" 2>&1 || { tail -n 5 "$work/log" >&2; exit 1; }
if [ ! -s "$work/last.png" ]; then
  echo "script_screenshot.sh: the script quit before its screenshot was written" >&2
  tail -n 5 "$work/log" >&2
  exit 1
fi
python3 "$here/../smoke/png_check.py" "$work/last.png"
