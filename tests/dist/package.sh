#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` builds it, it holds the installed layout under /usr and names
# its dependencies, and the game it installs plays from /. As root (with dpkg free) the package is
# installed with dpkg -i, played and removed again; otherwise its extracted tree is played.
# Usage: package.sh <build folder>. Exit 77 (skipped) when dpkg-deb or cpack is missing.
set -euo pipefail
build="$1"
for tool in dpkg-deb cpack; do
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
dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/contents"
for path in ./usr/bin/olmadra ./usr/share/olmadra/default.xml ./usr/share/olmadra/demo.txt \
    ./usr/share/applications/org.olmadra.Olmadra.desktop ./usr/share/metainfo/org.olmadra.Olmadra.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/org.olmadra.Olmadra.png ./usr/share/man/man6/olmadra.6.gz; do
  grep -qxF "$path" "$scratch/contents" || fail "the package lacks $path"
done

game="$scratch/root/usr/bin/olmadra"
if [ "$(id -u)" = 0 ] && ! dpkg-query -W -f='${Status}' olmadra 2>/dev/null | grep -q installed \
    && dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  installed=1
  game=/usr/bin/olmadra
  echo "installed with dpkg -i"
else
  dpkg-deb -x "$deb" "$scratch/root"
  echo "playing the extracted tree"
fi
mkdir -p "$scratch/config"
out="$(cd / && XDG_CONFIG_HOME="$scratch/config" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$game" --frames 30 --present immediate)"
echo "$out" | tail -n 1
echo "$out" | tail -n 1 | grep -Eq '^frames [0-9]+ winner .* hash [0-9a-f]{16}$' || fail "no result line"
