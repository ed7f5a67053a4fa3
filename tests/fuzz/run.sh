#!/usr/bin/env bash
# Runs the scene fuzzer for a bounded time, seeded with the shipped scenes and prefabs and the corpus.
# A crashing input is copied into tests/fuzz/regressions (commit it) and the run fails.
set -euo pipefail
fuzzer=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cp "$here"/corpus/* "$here"/../../content/scenes/*.json "$work/corpus/" 2>/dev/null || true
cp "$here"/../../content/prefabs/*.json "$work/corpus/" 2>/dev/null || true
export KORA_CONTENT_DIR="$here/../../content"
if ! "$fuzzer" -max_total_time="$seconds" -max_len=32768 -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1; then
  tail -n 40 "$work/log"
  for f in "$work/artifacts"/*; do
    [ -f "$f" ] && cp "$f" "$here/regressions/" && echo "new regression case: tests/fuzz/regressions/$(basename "$f")"
  done
  exit 1
fi
grep -E '^#[0-9]+.*DONE|Done [0-9]+ runs' "$work/log" | tail -n 1 || true
echo "fuzzing: no crash in ${seconds}s"
