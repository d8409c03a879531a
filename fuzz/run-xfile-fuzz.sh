#!/usr/bin/env bash
# Builds the X-file reader's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
#   fuzz/run-xfile-fuzz.sh [SECONDS]      default 60; the corpus grows in the build directory
# Environment: OLMADRA_XFILE_FUZZ_BUILD_DIR (default build-xfile-fuzz/ in the checkout). The seed
# corpus is the shared test data's X files, when present, and the files under fuzz/corpus/xfile.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OLMADRA_XFILE_FUZZ_BUILD_DIR:-$root/build-xfile-fuzz}"
seconds="${1:-60}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz/xfile" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build"

mkdir -p "$build/corpus" "$build/artifacts"
cp -n "$root"/fuzz/corpus/xfile/* "$build/corpus/" 2>/dev/null || true
cp -n "$root"/../shared/testdata/x/*.x "$build/corpus/" 2>/dev/null || true
exec "$build/xfile-fuzz" "$build/corpus" \
  -dict="$root/fuzz/xfile.dict" \
  -max_total_time="$seconds" \
  -max_len=65536 \
  -rss_limit_mb=2048 \
  -timeout=10 \
  -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/"
