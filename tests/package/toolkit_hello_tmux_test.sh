#!/bin/sh
# Drives toolkit-hello (the program of docs/toolkit.md) in tmux: types a name
# into the field, asks for the greeting, leaves with Esc, and checks the line
# it leaves in the shell.
# Usage: toolkit_hello_tmux_test.sh PATH-TO-TOOLKIT-HELLO
set -u
hello=$1
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi

socket="toolkit-hello-test-$$"
work=$(mktemp -d)
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL: $1"
  echo "--- screen:"
  tmux -L "$socket" capture-pane -p -t hello 2>/dev/null
  echo "--- stdout:"; cat "$work/stdout" 2>/dev/null
  exit 1
}

# Waits (up to 20 s) until the pane shows the text.
wait_for() {
  tries=0
  while ! tmux -L "$socket" capture-pane -p -t hello | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && fail "the screen never showed \"$1\""
    sleep 0.1
  done
}

tmux -L "$socket" -f /dev/null new-session -d -s hello -x 80 -y 25 \
  "cd '$work' && '$hello' >'$work/stdout' 2>'$work/stderr'; echo \$? >'$work/rc'; sleep 600" ||
  fail "tmux did not start"

wait_for "Type your name"
tmux -L "$socket" send-keys -t hello Enter
wait_for "stranger"
tmux -L "$socket" send-keys -t hello A n n Enter
wait_for "Say hello"
tmux -L "$socket" send-keys -t hello Down Enter
wait_for "Hello, Ann! (any key)"
tmux -L "$socket" send-keys -t hello x
tmux -L "$socket" send-keys -t hello Escape

tries=0
while [ ! -s "$work/rc" ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 200 ] && fail "toolkit-hello did not end"
  sleep 0.1
done
[ "$(cat "$work/rc")" = 0 ] || fail "exit code $(cat "$work/rc")"
[ "$(cat "$work/stdout")" = "Goodbye, Ann." ] || fail "unexpected closing line"
echo "PASS"
