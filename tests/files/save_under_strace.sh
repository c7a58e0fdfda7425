#!/bin/sh
# The real program's save with the file system's faults injected by strace:
# flock missing (record locks stand in), no lock at all (an honest refusal,
# the file untouched), and the process killed at every system call of a save
# over an existing file and of one that makes a new file. After each kill the
# file holds the old record or the new one, byte for byte, or (for a new
# file) nothing at all, and no other name appears.
# Usage: save_under_strace.sh RORERORVI
set -u
bin=$1
command -v strace >/dev/null 2>&1 || { echo "strace is missing (.ci/run installs it)"; exit 77; }
# LeakSanitizer cannot run under ptrace; the other sanitizers still do.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The records: the defaults with HelpColor 40 (old), and with 41 (new); a new
# file is made by --reset and holds the defaults.
"$bin" --file defaults.cfg --reset >/dev/null || exit 1
cp defaults.cfg old.cfg && "$bin" --file old.cfg --set HelpColor=40 >/dev/null || exit 1
cp old.cfg new.cfg && "$bin" --file new.cfg --set HelpColor=41 >/dev/null || exit 1
mkdir t

listing() { (cd t && ls -A | tr '\n' ' '); }

# flock refused as NFS without its lock manager refuses it.
cp old.cfg t/TLSET.CFG
strace -o /dev/null -e trace=flock -e inject=flock:error=ENOLCK \
  "$bin" --file t/TLSET.CFG --set HelpColor=41 >out 2>err
rc=$?
[ "$rc" -eq 0 ] || fail "without flock: exit $rc ($(cat err))"
cmp -s t/TLSET.CFG new.cfg || fail "without flock: the change is missing"

# No lock of any kind: refused, and the file as it was.
cp old.cfg t/TLSET.CFG
strace -o /dev/null -e trace=flock,fcntl -e inject=flock:error=ENOLCK -e inject=fcntl:error=ENOLCK \
  "$bin" --file t/TLSET.CFG --set HelpColor=41 >out 2>err
rc=$?
[ "$rc" -eq 5 ] || fail "without any lock: exit $rc, not 5"
grep -q "cannot lock it" err || fail "without any lock: no reason given ($(cat err))"
cmp -s t/TLSET.CFG old.cfg || fail "without any lock: the file changed"
[ "$(listing)" = "TLSET.CFG " ] || fail "without any lock: left $(listing)"

# A kill at each system call, counted per call name, of both save paths.
for start in existing new; do
  if [ "$start" = existing ]; then
    set -- --set HelpColor=41
    saved=new.cfg
  else
    set -- --reset
    saved=defaults.cfg
  fi
  rm -f t/* t/.[!.]* 2>/dev/null
  [ "$start" = existing ] && cp old.cfg t/TLSET.CFG
  strace -o trace -qq "$bin" --file t/TLSET.CFG "$@" >/dev/null 2>&1 || fail "$start: the plain save failed"
  cmp -s t/TLSET.CFG "$saved" || fail "$start: the plain save wrote something else"
  # The calls that reach files (a sanitizer's start-up makes many others).
  calls=$(sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' trace | sort | uniq -c |
    awk '$2 ~ /^(openat|open|newfstatat|fstat|statx|flock|fcntl|pread64|read|pwrite64|write|ftruncate|fsync|fdatasync|linkat|renameat2?|unlinkat|readlinkat?|close)$/ {print $2 ":" $1}')
  kills=0
  for entry in $calls; do
    name=${entry%%:*}
    count=${entry##*:}
    n=1
    while [ "$n" -le "$count" ]; do
      rm -f t/* t/.[!.]* 2>/dev/null
      [ "$start" = existing ] && cp old.cfg t/TLSET.CFG
      strace -o /dev/null -qq -e trace="$name" -e inject="$name":signal=KILL:when="$n" \
        "$bin" --file t/TLSET.CFG "$@" >/dev/null 2>&1
      kills=$((kills + 1))
      if [ -e t/TLSET.CFG ]; then
        cmp -s t/TLSET.CFG old.cfg || cmp -s t/TLSET.CFG "$saved" ||
          fail "$start: killed at $name #$n: the file is neither record"
        [ "$(listing)" = "TLSET.CFG " ] || fail "$start: killed at $name #$n: left $(listing)"
      else
        [ "$start" = new ] || fail "$start: killed at $name #$n: the file is gone"
        [ -z "$(listing)" ] || fail "$start: killed at $name #$n: left $(listing)"
      fi
      n=$((n + 1))
    done
  done
  echo "$start file: killed at each of $kills system calls"
done
[ "$failed" -eq 0 ] && echo "every save under faults kept the file whole"
exit "$failed"
