#!/usr/bin/env bash
# Makes docs/form.svg, the picture of the form in the README: runs
# build/rorerovi in tmux in an empty directory (so the form shows the
# defaults), reads the screen back with its colours and draws it as SVG.
#
# usage: scripts/screenshot.sh [rorerovi binary] [output.svg]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/rorerovi}")"
out="${2:-$root/docs/form.svg}"
command -v tmux >/dev/null || { echo "screenshot.sh: tmux is needed" >&2; exit 1; }
[ -x "$binary" ] || { echo "screenshot.sh: no $binary; run 'make' first" >&2; exit 1; }

work="$(mktemp -d)"
sock="$work/tmux.sock"
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'set -g default-terminal "tmux-256color"\nset -g status off\n' >"$work/tmux.conf"
tmux -S "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -c "$work" \
  -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 -e PATH="$work/nowhere" -e RORE_ADAPTER=vga -e RORE_SOUND=off \
  -- "$binary"

# The form is up once its help line is written (after the one-second
# "not found, using defaults" notice).
for _ in $(seq 1 300); do
  if tmux -S "$sock" capture-pane -p | sed -n 21p | grep -q "Warning Message"; then break; fi
  sleep 0.05
done
tmux -S "$sock" capture-pane -p | sed -n 21p | grep -q "Warning Message" ||
  { echo "screenshot.sh: the form did not appear" >&2; exit 1; }

tmux -S "$sock" capture-pane -p -e -N >"$work/screen.ans"
read -r cx cy cflag < <(tmux -S "$sock" display-message -p '#{cursor_x} #{cursor_y} #{cursor_flag}')
tmux -S "$sock" send-keys End
mkdir -p "$(dirname "$out")"
python3 "$root/scripts/ansi_to_svg.py" --cursor "$cx" "$cy" "$cflag" <"$work/screen.ans" >"$out"
echo "wrote $out"
