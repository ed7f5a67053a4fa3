#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game (e.g. --scene NAME).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target kora
exec ./build/dev/kora "$@"
