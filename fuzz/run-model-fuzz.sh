#!/usr/bin/env bash
# Builds the model-pipeline fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
#   fuzz/run-model-fuzz.sh [SECONDS]      default 60; the corpus grows in the build directory
# Environment: OLMADRA_FUZZ_BUILD_DIR (default build-fuzz/ in the checkout).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OLMADRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build"

mkdir -p "$build/corpus" "$build/artifacts"
cp -n "$root"/fuzz/corpus/model/* "$build/corpus/" 2>/dev/null || true
exec "$build/model-parser-fuzz" "$build/corpus" \
  -dict="$root/fuzz/model.dict" \
  -max_total_time="$seconds" \
  -max_len=16384 \
  -rss_limit_mb=2048 \
  -timeout=10 \
  -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/"
