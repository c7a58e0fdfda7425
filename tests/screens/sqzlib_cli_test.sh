#!/bin/sh
# sqzlib from a shell: --help and --version on standard output with exit
# code 0, a usage error with 2, and no escape byte when the output is a pipe.
# Usage: sqzlib_cli_test.sh PATH-TO-SQZLIB
set -u
sqzlib=$1
failed=0
fail() {
  echo "FAIL: $1"
  failed=1
}

out=$("$sqzlib" --help) || fail "--help exits with $?"
case $out in "usage: sqzlib"*) ;; *) fail "--help does not start with the usage" ;; esac
out=$("$sqzlib" --version) || fail "--version exits with $?"
case $out in "sqzlib "[0-9]*) ;; *) fail "--version says \"$out\"" ;; esac
"$sqzlib" --frobnicate >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown option does not exit with 2"

esc=$(printf '\033')
for command in "list" "show savcfg" "show CFGMAIN"; do
  # shellcheck disable=SC2086
  "$sqzlib" $command >/dev/null || fail "$command exits with $?"
  # shellcheck disable=SC2086
  out=$("$sqzlib" $command | cat)
  [ -n "$out" ] || fail "$command writes nothing into a pipe"
  case $out in *"$esc"*) fail "$command writes an escape byte into a pipe" ;; esac
done
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
