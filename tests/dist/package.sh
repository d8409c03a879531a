#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` builds it; it holds the installed layout under /usr with the
# game in /usr/games, stripped, the copyright file and the changelog, names its dependencies and
# keeps its description within 80 columns; lintian finds nothing in it but the contact address
# (a build option whose default reaches no one); the game it installs plays from /. As root (with
# dpkg free) the package is installed with dpkg -i, played and removed again; otherwise its
# extracted tree is played.
# Usage: package.sh <build folder>. Exit 77 (skipped) when dpkg-deb or cpack is missing; without
# lintian its check is skipped with a line saying so.
set -euo pipefail
build="$1"
for tool in dpkg-deb cpack readelf; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/olmadra-package.XXXXXX")"
installed=0
cleanup() {
  [ "$installed" = 1 ] && dpkg -r olmadra >/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" \
  || { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
debs=("$scratch"/package/olmadra_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || fail "no olmadra_*.deb in the cpack output"
dpkg-deb -I "$deb"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "the package does not depend on SDL2"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
wide="$(dpkg-deb -f "$deb" Description | awk 'length > 80')"
[ -z "$wide" ] || fail "description lines wider than 80 columns: $wide"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/contents"
for path in ./usr/games/olmadra ./usr/share/olmadra/default.xml ./usr/share/olmadra/demo.txt \
    ./usr/share/applications/org.olmadra.olmadra.desktop ./usr/share/metainfo/org.olmadra.olmadra.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/org.olmadra.olmadra.png ./usr/share/man/man6/olmadra.6.gz \
    ./usr/share/doc/olmadra/copyright ./usr/share/doc/olmadra/changelog.Debian.gz; do
  grep -qxF "$path" "$scratch/contents" || fail "the package lacks $path"
done
! grep -q '^\./usr/bin/' "$scratch/contents" || fail "the package installs into /usr/bin: $(grep '^\./usr/bin/' "$scratch/contents")"
grep -q '^\./usr/share/olmadra/screenshots/.*\.png$' "$scratch/contents" || fail "the package holds no screenshots"

dpkg-deb -x "$deb" "$scratch/tree"
! readelf -S "$scratch/tree/usr/games/olmadra" | grep -q '\.symtab' || fail "the game is not stripped"

if command -v lintian >/dev/null; then
  # The default contact reaches no one and lintian says so; a release build sets OLMADRA_CONTACT.
  contact="$(dpkg-deb -f "$deb" Maintainer | sed -n 's/.*<\(.*\)>.*/\1/p')"
  lintian --no-tag-display-limit "$deb" >"$scratch/lintian.txt" 2>&1 || true
  cat "$scratch/lintian.txt"
  left="$(grep -E '^[EW]: ' "$scratch/lintian.txt" | grep -vF "$contact" || true)"
  [ -z "$left" ] || fail "lintian finds more than the contact address $contact: $left"
  ! grep -q '^[EW]: .*\(internal error\|cannot\)' "$scratch/lintian.txt" || fail "lintian did not run through"
else
  echo "lintian is missing: the package is not checked by it (scripts/install-deps.sh installs it)"
fi

game="$scratch/tree/usr/games/olmadra"
if [ "$(id -u)" = 0 ] && ! dpkg-query -W -f='${Status}' olmadra 2>/dev/null | grep -q installed \
    && dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  installed=1
  game=/usr/games/olmadra
  echo "installed with dpkg -i"
else
  echo "playing the extracted tree"
fi
mkdir -p "$scratch/config"
out="$(cd / && XDG_CONFIG_HOME="$scratch/config" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$game" --frames 30 --present immediate)"
echo "$out" | tail -n 1
echo "$out" | tail -n 1 | grep -Eq '^frames [0-9]+ winner .* hash [0-9a-f]{16}$' || fail "no result line"
