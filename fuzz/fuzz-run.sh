# Sourced by the run-*-fuzz.sh scripts, which give the target's settings.
#   fuzz_run PROJECT BUILD TARGET DICT MAX_LEN SECONDS SEED...
# Configures the CMake project PROJECT with clang into BUILD (once), builds it, copies the SEED
# files into BUILD/corpus without replacing what the corpus already holds (a missing seed is
# skipped) and runs TARGET on that corpus for SECONDS; crashes land in BUILD/artifacts.
fuzz_run() {
  local project="$1" build="$2" target="$3" dict="$4" max_len="$5" seconds="$6"
  shift 6
  if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$build"

  mkdir -p "$build/corpus" "$build/artifacts"
  local seed
  for seed in "$@"; do
    cp -n "$seed" "$build/corpus/" 2>/dev/null || true
  done
  exec "$build/$target" "$build/corpus" \
    -dict="$dict" \
    -max_total_time="$seconds" \
    -max_len="$max_len" \
    -rss_limit_mb=2048 \
    -timeout=10 \
    -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/"
}
