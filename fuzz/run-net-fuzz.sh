#!/usr/bin/env bash
# Builds the network message decoder's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan)
# and runs it.
#   fuzz/run-net-fuzz.sh [SECONDS]      default 60; the corpus grows in the build directory
# Environment: OLMADRA_NET_FUZZ_BUILD_DIR (default build-net-fuzz/ in the checkout). The seed corpus
# is one message of each kind under fuzz/corpus/net.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/fuzz/fuzz-run.sh"
fuzz_run "$root/fuzz/net" "${OLMADRA_NET_FUZZ_BUILD_DIR:-$root/build-net-fuzz}" net-message-fuzz \
  "$root/fuzz/net.dict" 4200 "${1:-60}" "$root"/fuzz/corpus/net/*
