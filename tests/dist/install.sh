#!/usr/bin/env bash
# The game installed like any desktop game: `cmake --install` into a scratch prefix puts the game
# in games/, its media, screenshots, a valid desktop entry, valid AppStream metadata (also with
# the screenshots named), the icon, a manual page that lists every option of --help, and the
# copyright and changelog in place; the installed game plays from / with a fresh settings folder,
# creating its settings.
# Usage: install.sh <build folder> <source folder>. Exit 77 (skipped) when a validator is missing.
set -euo pipefail
build="$1"
source="$2"
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"; exit 77; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/olmadra-install.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

fail() { echo "FAIL: $*" >&2; exit 1; }
id=org.olmadra.olmadra
game="$prefix/games/olmadra"
[ -x "$game" ] || fail "no game in games/"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" || fail "AppStream metadata"
for size in 16 32 48 64 128 256; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || fail "no ${size}x${size} icon"
done
[ -f "$prefix/share/olmadra/default.xml" ] && [ -d "$prefix/share/olmadra/mesh" ] || fail "no media in share/olmadra"
for doc in copyright changelog.Debian.gz; do
  [ -s "$prefix/share/doc/olmadra/$doc" ] || fail "no $doc in share/doc/olmadra"
done
grep -q '^License: Expat' "$prefix/share/doc/olmadra/copyright" || fail "the copyright file names no licence"

# With the screenshots published, the metadata names every one the installation holds.
cmake -S "$source" -B "$scratch/configured" -G Ninja -DOLMADRA_TESTS=OFF -DOLMADRA_BENCH=OFF \
  -DOLMADRA_SCREENSHOT_URL=https://screenshots.olmadra.test/0.1 >"$scratch/configure.log" \
  || { cat "$scratch/configure.log"; fail "configuring with OLMADRA_SCREENSHOT_URL"; }
metainfo="$scratch/configured/dist/$id.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "AppStream metadata with screenshots"
named="$(grep -o 'https://screenshots.olmadra.test/0.1/[a-z]*\.png' "$metainfo" | sed 's|.*/||' | sort)"
shipped="$(cd "$prefix/share/olmadra/screenshots" && ls -- *.png | sort)"
[ -n "$named" ] && [ "$named" = "$shipped" ] || fail "the metadata names [$named], the installation holds [$shipped]"

# The manual page reads, and lists every option that --help lists.
man=("$prefix"/share/man/man6/olmadra.6*)
[ -s "${man[0]}" ] || fail "no manual page in share/man/man6"
if command -v man >/dev/null; then
  MANWIDTH=200 man -l "${man[0]}" 2>/dev/null | sed "s/.\x08//g" >"$scratch/manual.txt"
  grep -q "olmadra - flick slime stones" "$scratch/manual.txt" || fail "the manual page does not read"
  for option in $("$game" --help | grep -oE '^ +--[a-z-]+' | tr -d ' '); do
    grep -qe "$option" "$scratch/manual.txt" || fail "the manual page lacks $option"
  done
  for topic in GAMEPAD "NETWORK PLAY" "EXIT STATUS" settings.toml; do
    grep -qi "$topic" "$scratch/manual.txt" || fail "the manual page says nothing of $topic"
  done
else
  echo "man is missing: the manual page's text is not checked"
fi

# Plays from / with a fresh settings folder; the screenshot path is relative to where it started.
config="$scratch/config"
mkdir -p "$config" "$scratch/start"
out="$(cd "$scratch/start" && XDG_CONFIG_HOME="$config" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$game" --frames 30 --present immediate --screenshot shot.png)"
echo "$out"
echo "$out" | tail -n 1 | grep -Eq '^frames [0-9]+ winner (RED|BLUE|none) red_down [0-5] blue_down [0-5] hash [0-9a-f]{16}$' \
  || fail "no result line"
[ -s "$scratch/start/shot.png" ] || fail "the screenshot is not in the folder the game started in"
[ -s "$config/olmadra/settings.toml" ] || fail "the first start did not write its settings"

out="$(cd / && XDG_CONFIG_HOME="$config" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$game" --frames 30 --present immediate)"
echo "$out" | tail -n 1 | grep -Eq '^frames [0-9]+ winner ' || fail "no result line from /"
echo "installed and played from $prefix"
