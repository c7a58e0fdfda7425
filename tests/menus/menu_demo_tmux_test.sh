#!/bin/sh
# Drives menu-demo in tmux: a hot letter in the list, Enter on the bar, and
# checks the outcome lines the demo prints when it ends.
# Usage: menu_demo_tmux_test.sh PATH-TO-MENU-DEMO
set -u
demo=$1
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi

socket="menu-demo-test-$$"
work=$(mktemp -d)
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $1"
  echo "--- screen:"
  tmux -L "$socket" capture-pane -p -t demo 2>/dev/null
  echo "--- stdout:"; cat "$work/stdout" 2>/dev/null
  echo "--- stderr:"; cat "$work/stderr" 2>/dev/null
  exit 1
}

# Waits (up to 20 s) until the pane shows the text.
wait_for() {
  tries=0
  while ! tmux -L "$socket" capture-pane -p -t demo | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && fail "the screen never showed \"$1\""
    sleep 0.1
  done
}

# Standard output goes to a file; the demo draws on the pane's terminal.
tmux -L "$socket" -f /dev/null new-session -d -s demo -x 100 -y 30 \
  "cd '$work' && '$demo' >'$work/stdout' 2>'$work/stderr'; echo \$? >'$work/rc'; sleep 600" ||
  fail "tmux did not start"

wait_for "Open file"
tmux -L "$socket" send-keys -t demo p
wait_for "list: key=80 choice=3 number=3 hot=P text=PRINT"
wait_for "Bar menu"
tmux -L "$socket" send-keys -t demo Enter

tries=0
while [ ! -s "$work/rc" ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 200 ] && fail "menu-demo did not end"
  sleep 0.1
done

[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
expected="list: key=80 choice=3 number=3 hot=P text=PRINT
bar: key=13 choice=1 number=1 hot=F text=FILE"
[ "$(cat "$work/stdout")" = "$expected" ] || fail "unexpected outcome lines"
[ ! -s "$work/stderr" ] || fail "something on standard error"
echo "PASS"
