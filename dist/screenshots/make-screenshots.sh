#!/usr/bin/env bash
# Draws the screenshots the package ships (dist/screenshots/*.png) with the built game, headless:
#   board.png     the demo match: the camera follows BLUE's stone over the board
#   computer.png  two computer players: BLUE thinks, the animated king slime shows
#   menu.png      the start menu over the board
# Usage: make-screenshots.sh [build folder] (default build/, or $OLMADRA_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${OLMADRA_BUILD_DIR:-$root/build}}"
game="$build/game/olmadra"
out="$root/dist/screenshots"
[ -x "$game" ] || { echo "make-screenshots: no game at $game: build first (scripts/build.sh)" >&2; exit 1; }
scratch="$(mktemp -d "${TMPDIR:-/tmp}/olmadra-screenshots.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$scratch/config"

shoot() { # name frames input-file [options...]
  local name="$1" frames="$2" input="$3"
  shift 3
  (cd "$build/media" && "$game" --present immediate --play "$input" --frames "$frames" \
    --screenshot "$scratch/$name.png" "$@" >/dev/null)
  mv "$scratch/$name.png" "$out/$name.png"
  echo "make-screenshots: $out/$name.png"
}

shoot board 600 demo.txt
: >"$scratch/empty.txt"
shoot computer 1950 "$scratch/empty.txt" --red cpu:hard --blue cpu:normal --seed 7
shoot menu 20 "$scratch/empty.txt" --menus
