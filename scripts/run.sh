#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the game in its working directory
# (the generated media). Extra arguments go to the game. On a machine without a display the game
# runs headless on the offscreen driver.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${OLMADRA_BUILD_DIR:-$root/build}"
cd "$build/media"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run: no display found; running headless (SDL offscreen driver, no sound)"
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  exec "$build/game/olmadra" --frames 600 "$@"
fi
exec "$build/game/olmadra" "$@"
