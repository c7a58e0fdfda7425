#!/bin/sh
# A manual page renders without a warning (groff -ww, and mandoc's lint
# where it is installed) and names every option the program's --help lists.
# Usage: check_man_page.sh PAGE PROGRAM
set -u
page=$1
program=$2
failed=0

if ! command -v groff >/dev/null 2>&1 && ! command -v mandoc >/dev/null 2>&1; then
  echo "neither groff nor mandoc is installed: skipped"
  exit 77
fi
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -ww -man -z "$page" 2>&1) || failed=1
  [ -z "$warnings" ] || { echo "groff: $warnings"; failed=1; }
fi
if command -v mandoc >/dev/null 2>&1; then
  mandoc -T lint -W warning "$page" || failed=1
fi

# Each long option of --help, spelled in roff as \-\-name.
for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  name=${option#--}
  grep -qF -- "\\-\\-$name" "$page" || { echo "$page does not describe $option"; failed=1; }
done
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
