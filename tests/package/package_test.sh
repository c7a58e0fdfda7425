#!/bin/sh
# Installs the toolkit package into a temporary prefix, then configures,
# builds and runs an out-of-tree copy of examples/ (menu-demo and
# toolkit-hello) against it, as another project would, and runs both.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR CMAKE GENERATOR CXX [LAUNCHER]
set -eu
build=$1 src=$2 cmake=$3 generator=$4 cxx=$5 launcher=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log"
cp -R "$src/examples" "$work/app"

set -- -S "$work/app" -B "$work/build" -G "$generator" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="$cxx"
if [ -n "$launcher" ]; then set -- "$@" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"; fi
"$cmake" "$@" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

# The installed sqzlib built the example's screens; it lists one of them too.
"$work/prefix/bin/sqzlib" list "$work/app/screens/demolist.scr" | grep -q "DEMOLIST" ||
  { echo "FAIL: the installed sqzlib does not list the demo's screen"; exit 1; }
"$work/build/menu-demo" --help | grep -q "usage: menu-demo" ||
  { echo "FAIL: menu-demo --help"; exit 1; }
test -x "$work/build/toolkit-hello" || { echo "FAIL: toolkit-hello was not built"; exit 1; }

# Both programs run for real, in a terminal, when tmux is there.
for run in "menus/menu_demo_tmux_test.sh menu-demo" "package/toolkit_hello_tmux_test.sh toolkit-hello"; do
  set -- $run
  status=0
  sh "$src/tests/$1" "$work/build/$2" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then exit "$status"; fi
done
echo "package: installed, built out of tree and ran menu-demo and toolkit-hello"
