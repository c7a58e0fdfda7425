#!/bin/sh
# A manual page renders without a warning (groff -ww, and mandoc's lint
# where it is installed), names every option the program's --help lists,
# and carries the project's version in its title line.
# Usage: check_man_page.sh PAGE PROGRAM VERSION
set -u
page=$1
program=$2
version=$3
failed=0

# .TH NAME SECTION DATE "rorerovi VERSION" "User Commands"
title=$(grep -m1 '^\.TH ' "$page")
case "$title" in
  *"\"rorerovi $version\""*) ;;
  *) echo "$page: the title line names another version than $version: $title"; failed=1 ;;
esac

if ! command -v groff >/dev/null 2>&1 && ! command -v mandoc >/dev/null 2>&1; then
  [ "$failed" -eq 0 ] || exit 1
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
