#!/usr/bin/env bash
# The game installed like any desktop game: `cmake --install` into a scratch prefix puts the game,
# its media, a valid desktop entry, valid AppStream metadata, the icon and the manual page in
# place, and the installed game plays from / with a fresh settings folder, creating its settings.
# Usage: install.sh <build folder>. Exit 77 (skipped) when a validator is missing.
set -euo pipefail
build="$1"
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"; exit 77; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/olmadra-install.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

fail() { echo "FAIL: $*" >&2; exit 1; }
id=org.olmadra.Olmadra
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "AppStream metadata"
for size in 16 32 48 64 128 256; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
done
man=("$prefix"/share/man/man6/olmadra.6*)
[ -s "${man[0]}" ] || fail "no manual page in share/man/man6"
if command -v man >/dev/null; then
  man -l "${man[0]}" 2>&1 | grep -q "olmadra - flick slime stones" || fail "the manual page does not read"
fi
[ -f "$prefix/share/olmadra/default.xml" ] && [ -d "$prefix/share/olmadra/mesh" ] || fail "no media in share/olmadra"

# Plays from / with a fresh settings folder; the screenshot path is relative to where it started.
config="$scratch/config"
mkdir -p "$config" "$scratch/start"
out="$(cd "$scratch/start" && XDG_CONFIG_HOME="$config" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$prefix/bin/olmadra" --frames 30 --present immediate --screenshot shot.png)"
echo "$out"
echo "$out" | tail -n 1 | grep -Eq '^frames [0-9]+ winner (RED|BLUE|none) red_down [0-5] blue_down [0-5] hash [0-9a-f]{16}$' \
  || fail "no result line"
[ -s "$scratch/start/shot.png" ] || fail "the screenshot is not in the folder the game started in"
[ -s "$config/olmadra/settings.toml" ] || fail "the first start did not write its settings"

out="$(cd / && XDG_CONFIG_HOME="$config" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$prefix/bin/olmadra" --frames 30 --present immediate)"
echo "$out" | tail -n 1 | grep -Eq '^frames [0-9]+ winner ' || fail "no result line from /"
echo "installed and played from $prefix"
