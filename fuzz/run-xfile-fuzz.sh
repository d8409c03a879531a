#!/usr/bin/env bash
# Builds the X-file reader's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
#   fuzz/run-xfile-fuzz.sh [SECONDS]      default 60; the corpus grows in the build directory
# Environment: OLMADRA_XFILE_FUZZ_BUILD_DIR (default build-xfile-fuzz/ in the checkout). The seed
# corpus is the shared test data's X files, when present, and the files under fuzz/corpus/xfile.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/fuzz/fuzz-run.sh"
fuzz_run "$root/fuzz/xfile" "${OLMADRA_XFILE_FUZZ_BUILD_DIR:-$root/build-xfile-fuzz}" xfile-fuzz \
  "$root/fuzz/xfile.dict" 65536 "${1:-60}" "$root"/fuzz/corpus/xfile/* "$root"/../shared/testdata/x/*.x
