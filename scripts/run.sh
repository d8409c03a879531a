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
  echo "run: no display found; playing the bundled demo match headless (SDL offscreen driver, no sound)"
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  mkdir -p "$build/screenshots"
  exec "$build/game/olmadra" --present immediate --play demo.txt \
    --screenshot-every 150 "$build/screenshots" --screenshot "$build/screenshots/last.png" "$@"
fi
exec "$build/game/olmadra" "$@"
