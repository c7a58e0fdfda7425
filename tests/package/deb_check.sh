#!/bin/sh
# Checks the Debian packages `make package` made in BUILD_DIR: what each
# holds, what each depends on, that rorerovi links ncurses and nothing of the
# window host's, that lintian finds no error or warning; then unpacks all
# three into a scratch root and builds the examples and a program with its
# own video/video.h against that root (package_test.sh --prefix).
# Usage: deb_check.sh BUILD_DIR SOURCE_DIR [CXX]
set -eu
build=$1 src=$2 cxx=${3:-c++}
fail() { echo "FAIL: $1" >&2; exit 1; }

deb() {
  set -- "$build"/"$1"_*.deb
  [ -f "$1" ] || fail "no package $1"
  echo "$1"
}
program=$(deb rorerovi)
window=$(deb rorerovi-window)
dev=$(deb librorerovi-dev)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

# What each package holds (PATH), and what it must leave to the others (!PATH).
holds() {
  pkg=$1
  shift
  dpkg-deb -c "$pkg" | awk '{print $NF}' | sed 's/^\.//' >"$scratch/listing"
  for path in "$@"; do
    case $path in
      !*) ! grep -qxF "${path#!}" "$scratch/listing" || fail "$(basename "$pkg") holds ${path#!}" ;;
      *) grep -qxF "$path" "$scratch/listing" || fail "$(basename "$pkg") lacks $path" ;;
    esac
  done
}
holds "$program" /usr/bin/rorerovi /usr/bin/sqzlib /usr/share/man/man1/rorerovi.1.gz \
  /usr/share/man/man1/sqzlib.1.gz /usr/share/doc/rorerovi/ROREROVI.DOC /usr/share/doc/rorerovi/copyright \
  /usr/share/doc/rorerovi/changelog.Debian.gz /usr/share/bash-completion/completions/rorerovi \
  '!/usr/bin/rorerovi-window' '!/usr/include/rorerovi/video/video.h'
holds "$window" /usr/bin/rorerovi-window /usr/share/man/man1/rorerovi-window.1.gz \
  /usr/share/doc/rorerovi-window/copyright /usr/share/doc/rorerovi-window/changelog.Debian.gz \
  '!/usr/bin/rorerovi'
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
holds "$dev" /usr/include/rorerovi/video/video.h /usr/include/rorerovi/menus/menu_engine.h \
  "/usr/lib/$multiarch/librore_video.a" "/usr/lib/$multiarch/cmake/rorerovi/roreroviConfig.cmake" \
  /usr/share/doc/librorerovi-dev/toolkit.md /usr/share/doc/librorerovi-dev/screen-source.md \
  /usr/share/doc/librorerovi-dev/examples/CMakeLists.txt /usr/share/doc/librorerovi-dev/copyright \
  /usr/share/doc/librorerovi-dev/changelog.Debian.gz '!/usr/bin/sqzlib'
! dpkg-deb -c "$dev" | grep -q " \\./usr/lib/librore" || fail "librorerovi-dev has libraries outside /usr/lib/$multiarch"

# Dependencies: the terminal program needs ncurses and nothing of SDL2.
depends() { dpkg-deb -f "$1" Depends; }
echo "rorerovi depends on: $(depends "$program")"
depends "$program" | grep -q libncursesw6 || fail "rorerovi does not depend on libncursesw6"
! depends "$program" | grep -qiE 'sdl|libx11|wayland|pulse|asound' || fail "rorerovi depends on the window host's libraries"
version=$(dpkg-deb -f "$program" Version)
depends "$window" | grep -qF "rorerovi (= $version)" || fail "rorerovi-window does not depend on rorerovi (= $version)"
depends "$window" | grep -q libsdl2 || fail "rorerovi-window does not depend on SDL2"
depends "$dev" | grep -qF "rorerovi (= $version)" || fail "librorerovi-dev does not depend on rorerovi (sqzlib)"

# The packaged rorerovi links ncurses dynamically and none of SDL2's libraries.
mkdir "$scratch/root"
for p in "$program" "$window" "$dev"; do dpkg-deb -x "$p" "$scratch/root"; done
needed=$(readelf -d "$scratch/root/usr/bin/rorerovi" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
echo "rorerovi needs: $needed"
echo "$needed" | grep -q 'libncursesw\.so' || fail "rorerovi does not link the system's ncurses"
! echo "$needed" | grep -qiE 'SDL|X11|xcb|wayland|pulse|asound|sndio|FLAC|vorbis' ||
  fail "rorerovi links the window host's libraries"
readelf -d "$scratch/root/usr/bin/rorerovi" | grep -q 'BIND_NOW' || fail "rorerovi is not linked with -z now"

# lintian: no error and no warning.
command -v lintian >/dev/null 2>&1 || fail "lintian is not installed (.ci/run installs it)"
status=0
lintian --no-cfg --fail-on error,warning "$program" "$window" "$dev" >"$scratch/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"

# An outside program against the unpacked packages.
sh "$src/tests/package/package_test.sh" --prefix "$scratch/root/usr" "$src" cmake Ninja "$cxx" \
  "${CMAKE_CXX_COMPILER_LAUNCHER:-}"
echo "packages: $(basename "$program") $(basename "$window") $(basename "$dev"): contents, dependencies, lintian and an outside program checked"
