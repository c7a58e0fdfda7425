#!/usr/bin/env bash
# Makes docs/window.png, the picture of the form in its window in the README:
# runs build/rorerovi --window on a virtual X display (Xvfb) in an empty
# directory (so the form shows the defaults); the program writes the picture
# when the form first waits for a key, then End closes it.
#
# usage: scripts/window_screenshot.sh [rorerovi binary] [output.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/rorerovi}")"
out="$(realpath -m "${2:-$root/docs/window.png}")"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_screenshot.sh: $tool is needed" >&2; exit 1; }
done
[ -x "$binary" ] || { echo "window_screenshot.sh: no $binary; run 'make' first" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 300); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

rm -f "$out"
(cd "$work" && PATH="$work/nowhere" RORE_ADAPTER=vga RORE_SOUND=off SDL_AUDIODRIVER=dummy \
  "$binary" --window --screenshot "$out" >/dev/null) &
program_pid=$!
for _ in $(seq 1 300); do [ -s "$out" ] && break; sleep 0.05; done
[ -s "$out" ] || { echo "window_screenshot.sh: the form did not appear" >&2; exit 1; }
window="$(xdotool search --sync --name '^rorerovi$' | head -n 1)"
xdotool windowfocus --sync "$window" key End
wait "$program_pid"
echo "wrote $out"
