#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${OLMADRA_BUILD_DIR:-$root/build}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$build"
# Two tests at a time: each test case is a process of its own with its own scratch files.
ctest -j2 --output-on-failure --timeout 600 "$@"
