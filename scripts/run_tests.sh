#!/bin/sh
# Runs every test of a build directory. When all pass it prints ctest's
# summary only; otherwise the status line and output of each failing test,
# then the summary. The whole log stays in BUILD/Testing/Temporary/make-test.log.
# Usage: run_tests.sh BUILD-DIR [ctest options]
set -u
build=$1
shift
log=$build/Testing/Temporary/make-test.log
mkdir -p "$(dirname "$log")"
ctest --test-dir "$build" --output-on-failure --no-tests=error "$@" >"$log" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
  # A status line that is neither Passed nor Skipped opens a failing test's
  # block; its output runs up to the next test's Start or status line.
  awk '
    /^ *Start +[0-9]+: / { show = 0; next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { show = ($0 !~ / Passed / && $0 !~ /Skipped/) }
    /tests passed, / { show = 0 }
    show' "$log"
fi
# ctest's closing lines: the count, the time, any test not run or failed.
sed -n '/tests passed, /,$p' "$log"
[ "$rc" -eq 0 ] || echo "(the whole log: $log)"
exit "$rc"
