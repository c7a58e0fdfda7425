#!/bin/sh
# Installs the toolkit package into a temporary prefix (or takes one already
# installed, such as the Debian packages unpacked), then configures, builds
# and runs an out-of-tree copy of examples/ (menu-demo and toolkit-hello)
# against it, as another project would, and runs both. Beside them the copy
# builds a program with a video/video.h of its own, first on its include
# path, which must not be taken for the toolkit's.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR CMAKE GENERATOR CXX [LAUNCHER]
#        package_test.sh --prefix PREFIX SOURCE_DIR CMAKE GENERATOR CXX [LAUNCHER]
set -eu
prefix=""
if [ "$1" = "--prefix" ]; then prefix=$2; shift 2; set -- "" "$@"; fi
build=$1 src=$2 cmake=$3 generator=$4 cxx=$5 launcher=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

if [ -z "$prefix" ]; then
  prefix=$work/prefix
  "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
fi
cp -R "$src/examples" "$work/app"

# The program's own video/video.h, and a source that includes it beside the
# toolkit's headers (whose own includes name video/video.h too).
mkdir "$work/app/video"
cat >"$work/app/video/video.h" <<'EOF_H'
#pragma once
namespace app {
constexpr int kOwnVideo = 7;
}  // namespace app
EOF_H
cat >"$work/app/own_headers.cpp" <<'EOF_CPP'
#include <rorerovi/menus/menu_engine.h>
#include <rorerovi/video/video.h>

#include "video/video.h"

int main() {
  rore::video::ToolkitSettings settings{};
  (void)settings;
  return app::kOwnVideo == 7 && rore::video::kVga == 5 ? 0 : 1;
}
EOF_CPP
cat >>"$work/app/CMakeLists.txt" <<'EOF_CMAKE'
add_executable(own-headers own_headers.cpp)
target_include_directories(own-headers BEFORE PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(own-headers PRIVATE rorerovi::toolkit)
EOF_CMAKE

set -- -S "$work/app" -B "$work/build" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx"
if [ -n "$launcher" ]; then set -- "$@" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"; fi
"$cmake" "$@" >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

# The installed sqzlib built the example's screens; it lists one of them too.
"$prefix/bin/sqzlib" list "$work/app/screens/demolist.scr" | grep -q "DEMOLIST" ||
  { echo "FAIL: the installed sqzlib does not list the demo's screen"; exit 1; }
"$work/build/menu-demo" --help | grep -q "usage: menu-demo" ||
  { echo "FAIL: menu-demo --help"; exit 1; }
test -x "$work/build/toolkit-hello" || { echo "FAIL: toolkit-hello was not built"; exit 1; }
"$work/build/own-headers" || { echo "FAIL: own-headers saw another video/video.h than its own"; exit 1; }

# Both programs run for real, in a terminal, when tmux is there.
for run in "menus/menu_demo_tmux_test.sh menu-demo" "package/toolkit_hello_tmux_test.sh toolkit-hello"; do
  set -- $run
  status=0
  sh "$src/tests/$1" "$work/build/$2" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then exit "$status"; fi
done
echo "package: installed, built out of tree and ran menu-demo, toolkit-hello and own-headers"
