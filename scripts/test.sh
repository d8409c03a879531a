#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${OLMADRA_BUILD_DIR:-$root/build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build"
# One test at a time: several tests of one executable share its working directory and file names.
ctest --output-on-failure --timeout 600 "$@"
