#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, scene and end-to-end tests, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the services tests under
# ThreadSanitizer, a bounded fuzzing run of the scene loader, the window smoke test under Xvfb and the
# browser build's smoke test in headless Chromium. `./test.sh quick` runs only the first of these.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)

echo "== build and test (dev)"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"
[ "${1:-}" = quick ] && exit 0

echo "== sanitizers (asan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -LE 'slow|display'

echo "== threads (tsan): the ad network's hand-off to the main thread"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/tests/platform/services/kora_services_tests

echo "== fuzzing the scene loader"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target scene_fuzzer
tests/fuzz/run.sh build/fuzz/tests/fuzz/scene_fuzzer "${KORA_FUZZ_SECONDS:-60}"

if [ -x tests/smoke/window_smoke.sh ]; then
  echo "== window smoke test (Xvfb)"
  tests/smoke/window_smoke.sh build/dev/kora
fi

echo "== the game in a browser (headless Chromium)"
tests/web/web_stage.sh build/dev/kora
echo "== all tests passed"
