#!/bin/sh
# Every test's name says what it is: no parameterised case is named by an
# index or a dump of its value.
# Usage: check_test_names.sh CTEST BUILD-DIR
set -u
names=$("$1" -N --test-dir "$2") || { echo "ctest -N failed"; exit 1; }
bad=$(printf '%s\n' "$names" | grep -E 'Test +#[0-9]+: ' | grep -E 'object <|GetParam|TypeParam|/[0-9]+$')
if [ -n "$bad" ]; then
  echo "tests without a readable name:"
  printf '%s\n' "$bad"
  exit 1
fi
echo "$(printf '%s\n' "$names" | grep -cE 'Test +#[0-9]+: ') test names, all readable"
