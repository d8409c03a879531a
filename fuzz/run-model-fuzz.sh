#!/usr/bin/env bash
# Builds the model-pipeline fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
#   fuzz/run-model-fuzz.sh [SECONDS]      default 60; the corpus grows in the build directory
# Environment: OLMADRA_FUZZ_BUILD_DIR (default build-fuzz/ in the checkout).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/fuzz/fuzz-run.sh"
fuzz_run "$root/fuzz" "${OLMADRA_FUZZ_BUILD_DIR:-$root/build-fuzz}" model-parser-fuzz \
  "$root/fuzz/model.dict" 16384 "${1:-60}" "$root"/fuzz/corpus/model/*
