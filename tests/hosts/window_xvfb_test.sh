#!/bin/sh
# Runs rorerovi --window on a virtual X display (Xvfb), types keys into its
# window with xdotool, and checks the saved TLSET.CFG bytes, the exit code,
# the closing line and the screenshot taken when the form first waited; then
# menu-demo, which polls for keys, the same way; then closes windows with the
# window manager's close message (wm-close): close-probe's menu item must not
# run, and rorerovi closed over its windows ends with its closing line only.
# Usage: window_xvfb_test.sh ROREROVI MENU-DEMO CLOSE-PROBE WM-CLOSE
set -u
program=$1
demo=$2
probe=$3
wm_close=$4
for tool in Xvfb xdotool od; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $1"
  echo "--- stdout:"; cat "$work/stdout" 2>/dev/null
  echo "--- stderr:"; cat "$work/stderr" 2>/dev/null
  exit 1
}

# Polls (up to 30 s) until the file exists and is not empty.
wait_for_file() {
  tries=0
  while [ ! -s "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 300 ] && fail "$2"
    sleep 0.1
  done
}

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
wait_for_file "$work/display" "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# Under AddressSanitizer, no leak check here: the X11 and D-Bus libraries
# SDL loads keep memory for the life of the process (and unload before it can
# be traced). The program's own memory is leak-checked by the in-process
# window tests on SDL's dummy driver.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

mkdir "$work/run"
(cd "$work/run" && SDL_AUDIODRIVER=dummy RORE_SOUND=off PATH=/nonexistent \
  "$program" --window --screenshot "$work/form.png" >"$work/stdout" 2>"$work/stderr"; echo $? >"$work/rc") &

# The screenshot is written when the form first waits for a key.
wait_for_file "$work/form.png" "the form never waited for a key"
# By class: in a UTF-8 locale Xlib may type WM_NAME in a way xdotool cannot
# read (window managers show _NET_WM_NAME).
window=$(xdotool search --sync --onlyvisible --classname '^rorerovi-window$' | head -n 1)
[ -n "$window" ] || fail "no rorerovi window"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
# Down twice: High Status/Header; Enter, 70, Enter; End; Enter saves.
xdotool key --delay 120 Down Down Return 7 0 Return End Return

wait_for_file "$work/rc" "the program did not end"
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
saved="$work/run/TLSET.CFG"
[ -f "$saved" ] || fail "TLSET.CFG was not saved"
[ "$(wc -c <"$saved" | tr -d ' ')" = 138 ] || fail "TLSET.CFG is $(wc -c <"$saved") bytes"
# The eight colour words (High Status/Header now 70 = 46h), then "QE.EXE".
colours=$(od -An -tx1 -N16 "$saved" | tr -d ' \n')
[ "$colours" = "3000b00046004f0002003f001f001700" ] || fail "colours saved as $colours"
editor=$(od -An -tx1 -j16 -N7 "$saved" | tr -d ' \n')
[ "$editor" = "0651452e455845" ] || fail "editor saved as $editor"
grep -q "Configuration saved" "$work/stdout" || fail "no closing line"

# The screenshot: a PNG of the VGA picture, 80 x 9 + 16 = 736 dots across,
# and 552 lines down to give it the monitor's 4:3.
[ "$(od -An -tx1 -N8 "$work/form.png" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "form.png is not a PNG"
size=$(od -An -tx1 -j16 -N8 "$work/form.png" | tr -d ' \n')
[ "$size" = "000002e000000228" ] || fail "form.png is $size"

# menu-demo tests for keys in a loop; its picture is taken at the first such
# wait. "p" picks Print in the list, Enter the bar's first choice.
rm -f "$work/rc"
(cd "$work/run" && SDL_AUDIODRIVER=dummy RORE_SOUND=off \
  "$demo" --window --screenshot "$work/demo.png" >"$work/stdout" 2>"$work/stderr"; echo $? >"$work/rc") &
wait_for_file "$work/demo.png" "menu-demo never waited for a key"
window=$(xdotool search --sync --onlyvisible --classname '^menu-demo$' | head -n 1)
[ -n "$window" ] || fail "no menu-demo window"
xdotool windowfocus --sync "$window" || fail "cannot focus the menu-demo window"
xdotool key p
# The bar may throw away keys typed before it is up: Enter until it ends.
tries=0
while [ ! -s "$work/rc" ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 60 ] && fail "menu-demo did not end"
  xdotool key Return 2>/dev/null
  sleep 0.5
done
[ "$(cat "$work/rc")" = 0 ] || fail "menu-demo's exit code $(cat "$work/rc")"
grep -q "list: key=80 choice=3 number=3 hot=P text=PRINT" "$work/stdout" || fail "menu-demo's list outcome"
grep -q "bar: key=13 choice=1" "$work/stdout" || fail "menu-demo's bar outcome"

# Starts a program in $work/run with a screenshot at its first key wait and
# waits for its window: start NAME PROGRAM ARGS...
start() {
  name=$1
  shift
  rm -f "$work/rc" "$work/shot.png"
  (cd "$work/run" && SDL_AUDIODRIVER=dummy RORE_SOUND=off \
    "$@" --window --screenshot "$work/shot.png" >"$work/stdout" 2>"$work/stderr"; echo $? >"$work/rc") &
  wait_for_file "$work/shot.png" "$name never waited for a key"
  class=$name
  [ "$name" = rorerovi ] && class=rorerovi-window  # rorerovi --window runs it
  window=$(xdotool search --sync --onlyvisible --classname "^$class\$" | head -n 1)
  [ -n "$window" ] || fail "no $name window"
  xdotool windowfocus --sync "$window" || fail "cannot focus the $name window"
}

# The width and height of a PNG, in decimal.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# Starts rorerovi with the environment given, takes its first picture's size
# and closes it: shot_size VAR=VALUE...
shot_size() {
  start rorerovi env "$@" "$program"
  "$wm_close" "$window" || fail "wm-close failed"
  wait_for_file "$work/rc" "rorerovi with $* did not end on the close message"
  png_size "$work/shot.png"
}

# The pictures keep the monitor's 4:3: the CGA's 656 x 216 dots are shown
# 656 x 492, and the EGA on a monochrome monitor draws the MDA's 9-dot cells.
set -- $(shot_size RORE_ADAPTER=cga)
[ "$1" -gt 0 ] && [ $((100 * $1 / $2)) -ge 125 ] && [ $((100 * $1 / $2)) -le 145 ] || fail "the CGA picture is $1 x $2"
mda=$(shot_size RORE_ADAPTER=mda)
ega_mono=$(shot_size RORE_ADAPTER=ega-mono)
[ "$ega_mono" = "$mda" ] || fail "the EGA in mode 7 is $ega_mono, the MDA $mda"
[ "$(shot_size RORE_PIXELS=square)" = "736 416" ] || fail "square pixels"

# Without a sound device, sound on by default says nothing (no ALSA or SDL
# lines); asked for by name, one line of our own at most.
start rorerovi env -u SDL_AUDIODRIVER -u RORE_SOUND "$program"
"$wm_close" "$window" || fail "wm-close failed"
wait_for_file "$work/rc" "rorerovi with sound did not end"
[ ! -s "$work/stderr" ] || fail "standard error with sound on by default"
start rorerovi env -u SDL_AUDIODRIVER RORE_SOUND=on "$program"
"$wm_close" "$window" || fail "wm-close failed"
wait_for_file "$work/rc" "rorerovi with RORE_SOUND=on did not end"
[ "$(wc -l <"$work/stderr")" -le 1 ] || fail "more than one line on standard error with RORE_SOUND=on"
[ ! -s "$work/stderr" ] || grep -q "^rorerovi: no audio" "$work/stderr" || fail "not our line with RORE_SOUND=on"

# The close message on a menu whose highlighted item would write a file:
# the program catches the close and says so; the item never runs.
start close-probe "$probe"
"$wm_close" "$window" || fail "wm-close failed"
wait_for_file "$work/rc" "close-probe did not end on the close message"
[ "$(cat "$work/rc")" = 0 ] || fail "close-probe's exit code $(cat "$work/rc")"
[ "$(cat "$work/stdout")" = "close-probe: the window was closed" ] || fail "close-probe did not see the close"
[ ! -e "$work/run/new-log.txt" ] || fail "closing the window ran the menu item"

# Left uncaught, the close ends the run: exit 0, nothing printed.
start close-probe "$probe" --leave-close
"$wm_close" "$window" || fail "wm-close failed"
wait_for_file "$work/rc" "close-probe --leave-close did not end on the close message"
[ "$(cat "$work/rc")" = 0 ] || fail "close-probe --leave-close's exit code $(cat "$work/rc")"
[ ! -s "$work/stdout" ] || fail "an uncaught close printed the screen"
[ ! -e "$work/run/new-log.txt" ] || fail "closing the window ran the menu item"

# rorerovi closed over F1, F2, F5, the picker and the editor's text field:
# the closing line only, TLSET.CFG as it was.
cp "$work/run/TLSET.CFG" "$work/before.cfg"
for keys in F1 F2 F5 "Return 9" "Down Down Down Down Down Down Down Down Return x"; do
  start rorerovi "$program"
  # shellcheck disable=SC2086
  xdotool key --delay 60 $keys
  "$wm_close" "$window" || fail "wm-close failed"
  wait_for_file "$work/rc" "rorerovi did not end on the close message after $keys"
  [ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc") after $keys"
  [ "$(cat "$work/stdout")" = "Configuration not saved...." ] || fail "closing line after $keys"
  [ ! -s "$work/stderr" ] || fail "standard error after $keys"
  cmp -s "$work/run/TLSET.CFG" "$work/before.cfg" || fail "TLSET.CFG changed after $keys"
done
echo "PASS"
